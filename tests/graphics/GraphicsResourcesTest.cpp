/*
 * Loads textures, fonts, meshes, palettes and emitter presets from XML lists and checks what
 * reaches the registries, using a null device so that no real graphics hardware is needed. A bad
 * entry is skipped, counted in the report and named on the console, while the rest of its list
 * still loads. Textures have to be loaded before meshes, because a mesh looks up its material
 * textures by name as it loads. One fixture writes small lists into a scratch folder, the other
 * reads the game's own lists. Device objects are also released and restored, as happens around a
 * device reset.
 */
#include "graphics/GraphicsResources.h"

#include "core/DebugConsole.h"
#include "support/ScratchAssets.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::gfx::NullDevice;

// Loads lists from a scratch asset folder, with the console catching lines.
class AssetLoadingTest : public qortest::ScratchAssets {
 protected:
  void SetUp() override {
    ScratchAssets::SetUp();
    // The loaders report through this global pointer, so it has to be set before a test loads its
    // first list.
    g_DebugConsole = &console;
    // Two real pictures to build lists from.
    png = qortest::ReadTestFile(m_repository + "/Assets/Textures/star1.png");
    dds = qortest::ReadTestFile(m_repository + "/Assets/Textures/wireframe.dds");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(dds.empty());
  }
  void TearDown() override {
    // The pointer refers to a member of this fixture. Clearing it here keeps it from dangling once
    // the fixture is destroyed after TearDown.
    g_DebugConsole = nullptr;
    ScratchAssets::TearDown();
  }
  // Matches a piece of a line, so tests can look for a quoted handle without knowing the full
  // wording.
  bool ConsoleSays(const std::string& text) const {
    for (const std::string& line : console.GetOutput()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  const std::string m_repository = QOR_SOURCE_DIR;
  std::string png, dds;
  DebugConsole console;
  NullDevice device;
  // Declared after the device because it is built from it. Members are destroyed in reverse order,
  // so the resources go while the device still exists.
  GraphicsResources resources{device};
};

TEST_F(AssetLoadingTest, TextureListSkipsBadEntriesAndLoadsTheRest) {
  Write("T/a.png", png);
  Write("T/anim1.png", png);
  Write("T/anim2.png", png);
  Write("T/anim3.png", png);
  Write("T/spark1.dds", dds);
  Write("T/spark2.dds", dds);
  Write("T/half1.png", png);  // half2.png is missing
  // The text begins with the PNG signature, so recognising the file type is not enough to reject
  // it; decoding has to fail.
  Write("T/corrupt.png", "\x89PNG\r\n\x1a\n not really");
  // A DDS file has 128 bytes of magic number and header, so 100 bytes end inside the header.
  Write("T/cut.dds", dds.substr(0, 100));
  // With a frames attribute the path is a stem: frame numbers from 1 and the file type are
  // appended, so T\anim stands for anim1.png to anim3.png. The spark entry names no file type and
  // finds .dds files. One absent frame, as in half, drops the whole entry.
  Write("Assets/Textures.xml", R"(<textures>
      <tex handle="a">T\a.png</tex>
      <tex handle="missing">T\nothing.png</tex>
      <tex handle="corrupt">T\corrupt.png</tex>
      <tex handle="cut">T\cut.dds</tex>
      <tex handle="anim" frames="3" speed="0.1" loop="true" filetype="png">T\anim</tex>
      <tex handle="spark" frames="2">T\spark</tex>
      <tex handle="half" frames="2" filetype="png">T\half</tex>
      <tex handle="zero" frames="0">T\a.png</tex>
      <tex handle="a">T\anim1.png</tex>
      <tex>T\a.png</tex>
      <tex handle="last">T\A.PNG</tex>
    </textures>)");
  AssetListReport report = resources.LoadTextures();
  EXPECT_TRUE(report.listRead);
  // Of eleven entries, a, anim, spark and last load. The seven skipped are missing, corrupt, cut,
  // half, zero, the second a and the one without a handle. That last one has no name to search for
  // on the console, so the count alone covers it.
  EXPECT_EQ(report.loaded, 4u);
  EXPECT_EQ(report.skipped.size(), 7u);
  for (const char* handle : {"'missing'", "'corrupt'", "'cut'", "'half'", "'zero'", "'a'"}) {
    EXPECT_TRUE(ConsoleSays(handle)) << handle;
  }
  // The doubled backslash in the literal is one backslash in the message, followed by the n of
  // nothing.png, not a line break.
  EXPECT_TRUE(ConsoleSays("Failed to load T\\nothing.png as 'missing'."));
  for (const char* gone : {"missing", "corrupt", "cut", "half", "zero"}) EXPECT_EQ(resources.textures.Get(gone), nullptr);

  const TextureFrames* anim = resources.textures.Get("anim");
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->FrameCount(), 3u);
  EXPECT_TRUE(anim->loop);
  // The speed attribute of the list becomes the frame time of the record.
  EXPECT_FLOAT_EQ(anim->frameTime, 0.1f);
  EXPECT_EQ(anim->width, 32.0f);
  EXPECT_EQ(anim->height, 32.0f);
  ASSERT_NE(resources.textures.Get("spark"), nullptr);
  EXPECT_EQ(resources.textures.Get("spark")->width, 64.0f);
  EXPECT_NE(resources.textures.Get("last"), nullptr);  // file names resolve without regard to case
  EXPECT_EQ(resources.textures.Get("a")->FrameCount(), 1u);  // the first "a" stays
}

TEST_F(AssetLoadingTest, MissingListsAreReportedUnread) {
  // Nothing has been written to the scratch folder yet, so these four lists do not exist. An
  // unread list is reported apart from skipped entries, which tells a lost list from an empty one.
  EXPECT_FALSE(resources.LoadTextures().listRead);
  EXPECT_FALSE(resources.LoadFonts().listRead);
  EXPECT_FALSE(resources.LoadMeshes().listRead);
  EXPECT_FALSE(resources.LoadPalettes().listRead);
  // The text stops in the middle of an attribute. A list that cannot be parsed counts as unread,
  // just like an absent one.
  Write("Assets/Fonts.xml", "<fonts><font handle=");
  EXPECT_FALSE(resources.LoadFonts().listRead);
}

TEST_F(AssetLoadingTest, BindingHoldersToTextures) {
  Write("T/a.png", png);
  Write("T/anim1.png", png);
  Write("T/anim2.png", png);
  Write("Assets/Textures.xml", R"(<t><tex handle="a">T\a.png</tex>
      <tex handle="anim" frames="2" speed="0.5" loop="true" filetype="png">T\anim</tex></t>)");
  resources.LoadTextures();
  TexHolder single, animated, missing;
  resources.BindTexture(single, "a", false);
  // Binding a one-frame texture leaves the holder stopped, while the looping two-frame one below
  // is left running with its frame count, loop flag and frame time copied from the record.
  EXPECT_TRUE(single.stopped);
  EXPECT_EQ(single.name, "a");
  resources.BindTexture(animated, "anim", true);
  EXPECT_FALSE(animated.stopped);
  EXPECT_EQ(animated.frameCount, 2);
  EXPECT_TRUE(animated.loop);
  EXPECT_FLOAT_EQ(animated.frameTime, 0.5f);
  EXPECT_TRUE(animated.renderTarget);
  // The old name is set first so that the test can see a failed bind clear it rather than leave it
  // in place.
  missing.name = "old";
  resources.BindTexture(missing, "none", false);
  EXPECT_TRUE(missing.name.empty());
  // The flag was set to check that the third argument is passed on. The name belongs to a texture,
  // not a render target, so the flag is taken back before the lookup.
  animated.renderTarget = false;
  animated.currentFrame = 1;
  EXPECT_EQ(resources.HolderTexture(animated), resources.textures.Get("anim")->GetFrame(1));
  animated.currentFrame = 5;  // past the frames (a name moved to a shorter record): the last one, no crash
  EXPECT_EQ(resources.HolderTexture(animated), resources.textures.Get("anim")->GetFrame(1));
}

TEST_F(AssetLoadingTest, FontListAndFontsAfterAReset) {
  Write("Assets/Fonts.xml", R"(<fonts>
      <font handle="console" size="16">Courier New</font>
      <font handle="nosize">Arial</font>
      <font handle="huge" size="100000">Arial</font>
      <font handle="text" size="24">Arial</font>
    </fonts>)");
  AssetListReport report = resources.LoadFonts();
  // The entry without a size and the one with size 100000 are refused; console and text load.
  EXPECT_EQ(report.loaded, 2u);
  EXPECT_EQ(report.skipped.size(), 2u);
  EXPECT_TRUE(ConsoleSays("'nosize'"));
  ASSERT_NE(resources.fonts.Get("console"), nullptr);
  EXPECT_EQ(resources.fonts.Get("console")->LineHeight(), 16);
  // Releasing empties the registry lookup, so a font pointer fetched earlier must not be kept
  // across a reset. Restoring makes the fonts again from their remembered sizes, and 24 comes back
  // as 24.
  resources.ReleaseDeviceObjects();
  EXPECT_EQ(resources.fonts.Get("console"), nullptr);
  resources.RestoreDeviceObjects();
  ASSERT_NE(resources.fonts.Get("text"), nullptr);
  EXPECT_EQ(resources.fonts.Get("text")->LineHeight(), 24);
}

TEST_F(AssetLoadingTest, MeshListBindsMaterialTexturesByFileName) {
  CopyFromRepository("Assets/Meshes/cube.x");
  Write("T/crate.png", png);
  Write("Assets/Textures.xml", R"(<t><tex handle="crate.png">T\crate.png</tex></t>)");
  Write("Assets/Meshes/broken.x", "not a mesh at all");
  // A face naming a vertex the mesh does not have.
  Write("Assets/Meshes/badface.x", "xof 0303txt 0032\nFrame f { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,5;; } }");
  Write("Assets/Meshes.xml", R"(<meshes>
      <mesh handle="cube">Assets\Meshes\cube.x</mesh>
      <mesh handle="broken">Assets\Meshes\broken.x</mesh>
      <mesh handle="badface">Assets\Meshes\badface.x</mesh>
      <mesh handle="absent">Assets\Meshes\absent.x</mesh>
      <mesh handle="again">Assets\Meshes\cube.x</mesh>
    </meshes>)");
  // Without this step first, the mesh would find no crate.png and its first subset would be left
  // without a texture.
  resources.LoadTextures();
  AssetListReport report = resources.LoadMeshes();
  // Both cube and again load: one file may be registered under two handles.
  EXPECT_EQ(report.loaded, 2u);
  EXPECT_EQ(report.skipped.size(), 3u);
  EXPECT_TRUE(ConsoleSays("'broken'"));
  EXPECT_TRUE(ConsoleSays("'badface'"));
  EXPECT_TRUE(ConsoleSays("'absent'"));
  const StdMeshStorage* cube = resources.meshes.Get("cube");
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(cube->subsetCount, 2u);
  ASSERT_EQ(cube->DrawableSubsets(), 2u);
  EXPECT_EQ(cube->subsetTextures[0].name, "crate.png");
  EXPECT_TRUE(cube->subsetTextures[0].stopped);
  // The second material names no texture, so its holder keeps an empty name and a frame of -1.
  EXPECT_TRUE(cube->subsetTextures[1].name.empty());
  EXPECT_EQ(cube->subsetTextures[1].currentFrame, -1);
  EXPECT_EQ(cube->materials[1].ambient, cube->materials[1].diffuse);
  EXPECT_NEAR(cube->materials[1].diffuse.r, 0.8f, 1e-5f);
  // The square root of 3 is the distance from the centre to a corner at (1, 1, 1). The twelve
  // faces are two triangles for each of the six sides.
  EXPECT_NEAR(cube->boundingRadius, std::sqrt(3.0f), 1e-4f);
  EXPECT_EQ(cube->mesh->FaceCount(), 12u);
}

TEST_F(AssetLoadingTest, MeshTextureMissingFromTheTextureListLeavesTheSubsetUntextured) {
  CopyFromRepository("Assets/Meshes/cube.x");
  Write("Assets/Meshes.xml", R"(<m><mesh handle="cube">Assets\Meshes\cube.x</mesh></m>)");
  resources.LoadMeshes();
  const StdMeshStorage* cube = resources.meshes.Get("cube");
  ASSERT_NE(cube, nullptr);
  // A name that is not in the texture registry is cleared when the mesh loads. The mesh itself
  // still loads, and looking up the holder's texture gives null.
  EXPECT_TRUE(cube->subsetTextures[0].name.empty());
  EXPECT_EQ(resources.HolderTexture(cube->subsetTextures[0]), nullptr);
}

TEST_F(AssetLoadingTest, RenderTargetsAreRebuiltAtTheirSizeAndBadSizesRefused) {
  EXPECT_EQ(resources.renderTargets.Load("", "view", LoadParam::Make<RenderTargetSize>(RenderTargetSize{200.7f, 150.2f})), 0);
  // Fractions are cut off, not rounded: 200.7 becomes 200, and 150.2 becomes 150.
  EXPECT_EQ(resources.renderTargets.Get("view")->target->Width(), 200);
  EXPECT_EQ(resources.renderTargets.Get("view")->alpha, 1.0f);
  // The NaN case needs a check of its own kind: a test such as width <= 0 is false for NaN and
  // would let it through. A refused size returns -1.
  for (RenderTargetSize bad : {RenderTargetSize{0, 10}, RenderTargetSize{-5, 10}, RenderTargetSize{1e9f, 10},
                               RenderTargetSize{NAN, 10}}) {
    EXPECT_EQ(resources.renderTargets.Load("", "bad", LoadParam::Make<RenderTargetSize>(bad)), -1);
  }
  EXPECT_EQ(resources.renderTargets.Load("", "none", LoadParam()), -1);
  RenderTargetSize chainSize{32, 16};  // a chain's own size entry, lent to the registry
  // A borrowed parameter is read again at restore time, so changing chainSize from 32 to 64
  // changes the rebuilt target. The variable must therefore outlive the restore. The parameter
  // made for view is the registry's own and keeps its size.
  resources.renderTargets.Load("", "chain0", LoadParam::Borrow(&chainSize));
  resources.ReleaseDeviceObjects();
  chainSize = {64, 48};
  resources.RestoreDeviceObjects();
  EXPECT_EQ(resources.renderTargets.Get("chain0")->target->Width(), 64);
  EXPECT_EQ(resources.renderTargets.Get("view")->target->Height(), 150);
}

// The game's own lists, from the repository's asset folder.
class GameAssetListsTest : public ::testing::Test {
 protected:
  // The call takes no argument: the parsed documents are held outside the fixture and would
  // otherwise stay after the test.
  void TearDown() override { FreeXmlDocuments(); }
  NullDevice device;
  GraphicsResources resources{device};
};

TEST_F(GameAssetListsTest, EveryListOfTheGameLoadsCompletely) {
  AssetListReport textures = resources.LoadTextures();
  // On failure the message shows the first skipped entry, or "unread" when nothing was skipped.
  EXPECT_TRUE(textures.Complete()) << (textures.skipped.empty() ? "unread" : textures.skipped.front());
  AssetListReport fonts = resources.LoadFonts();
  EXPECT_TRUE(fonts.Complete()) << (fonts.skipped.empty() ? "unread" : fonts.skipped.front());
  AssetListReport meshes = resources.LoadMeshes();
  EXPECT_TRUE(meshes.Complete()) << (meshes.skipped.empty() ? "unread" : meshes.skipped.front());
  AssetListReport palettes = resources.LoadPalettes();
  EXPECT_TRUE(palettes.Complete());

  // A complete report says nothing about an entry deleted from the list, so handles are also
  // looked up by name.
  for (const char* handle : {"star1", "star2", "star3", "star4", "whiteblock", "whitearrow", "halo", "cursor",
                             "wireframe", "empty", "qorFloorF1", "qorHallway1", "qorFloorC1", "qorWallC1", "voxcham",
                             "tavFloorF1", "tavHallway1", "tavFloorC1", "tavWallC1", "stabcham", "dovFloorF1",
                             "dovHallway1", "dovFloorC1", "dovWallC1", "vizcham", "finalField"}) {
    EXPECT_NE(resources.textures.Get(handle), nullptr) << handle;
  }
  EXPECT_EQ(resources.textures.Get("whiteblock")->width, 1.0f);  // the fade stretches one texel
  EXPECT_EQ(resources.textures.Get("halo")->width, 128.0f);
  EXPECT_GT(resources.textures.Get("pulse")->FrameCount(), 1u);
  EXPECT_EQ(resources.textures.Get("spark")->FrameCount(), 4u);
  EXPECT_EQ(resources.meshes.Get("cube")->subsetTextures[0].name, "crate.png");
  for (const char* palette : {"soft blues", "rainbow"}) {
    ASSERT_NE(resources.palettes.Get(palette), nullptr) << palette;
    EXPECT_FALSE(resources.palettes.Get(palette)->gradient);
  }
  bool anyGradient = false;
  // Folds over the whole registry with a logical or, so one gradient palette is enough. Together
  // with the two plain palettes above, this shows that both kinds are read.
  resources.palettes.ForEach([&](const std::string&, const ColorPalette& p) { anyGradient = anyGradient || p.gradient; });
  EXPECT_TRUE(anyGradient);
  EXPECT_NE(resources.fonts.Get("default"), nullptr);
}

TEST_F(GameAssetListsTest, PresetListReadsThroughTheGivenReader) {
  ResourceManager<std::string> presets;
  std::vector<std::string> files;
  // The loader is static and takes the preset type, its deleter and a reader, so plain strings can
  // serve as presets and neither a device nor an emitter is needed.
  AssetListReport report = GraphicsResources::LoadEmitterPresets<std::string, std::default_delete<std::string>>(
      presets, [&](const std::string& file) {
        files.push_back(file);
        return std::make_unique<std::string>(file);
      });
  EXPECT_TRUE(report.Complete());
  // The reader ran once per registered preset. A duplicate handle or a refused registration would
  // leave more files than presets.
  EXPECT_EQ(files.size(), presets.Size());
  EXPECT_GE(presets.Size(), 1u);
  EXPECT_EQ(presets.FirstHandle(), "sparkle");
}

}  // namespace
