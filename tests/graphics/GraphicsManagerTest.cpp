/*
 * Checks the graphics manager on the null device, from creation through Init, device loss and
 * reset to the end of its components. The fixture leaves Init to the test: some tests run it on
 * asset files, others only make the draw lists and file components by hand. Components are created
 * through the manager, which names them and enters them in a registry and, for meshes and sprites,
 * a draw list; the tests then destroy them by different routes and look for what remains.
 * Destroyed components are freed only at Flush, so names needed afterwards are copied first.
 */
#include "graphics/GraphicsManager.h"

#include "Components/AbstractModule.h"
#include "Components/Composite.h"
#include "graphics/ColorPalette.h"
#include "graphics/GraphicsManagerFixture.h"
#include "graphics/PrimitiveMeshes.h"
#include "platform/gfx/SpriteBatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using qortest::GraphicsManagerTest;

TEST(GraphicsManagerLifeTest, NoManagerAfterDeleteAndNoTypesLeftRegistered) {
  platform::gfx::NullDevice device;
  GraphicsManager* manager = GraphicsManager::CreateInstance(device);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(GraphicsManager::CreateInstance(device), manager);
  EXPECT_EQ(GraphicsManager::GetInstance(), manager);
  // Init isn't run here, so one type is registered by hand. Without it, the null lookup for
  // CT_GRAPHICS below would not show that DeleteInstance takes a registration back.
  RegisterModuleForType(CT_GRAPHICS, manager);
  GraphicsManager::DeleteInstance();
  EXPECT_EQ(GraphicsManager::GetInstance(), nullptr);
  for (int32_t type : {CT_GRAPHICS, CT_TEXT, CT_PARTICLE_EMITTER}) EXPECT_EQ(FindModuleForType(type), nullptr);
  EXPECT_EQ(CoreSystem(MODULE_GRAPHICS), nullptr);
}

// The fixture doesn't change the working directory, so the relative asset names resolve against
// the directory the test process is in.
TEST_F(GraphicsManagerTest, InitOnTheGameAssetsBuildsEverything) {
  EXPECT_EQ(manager->Init(), 0);
  // A successful start prints nothing. ADD_FAILURE doesn't stop the test, so a run with several
  // problems shows all their lines.
  for (const std::string& line : console.GetOutput()) ADD_FAILURE() << "unexpected line: " << line;
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_EQ(manager->DrawLists().GetLists().size(), 7u);
  EXPECT_EQ(manager->GetParticleTextures().size(), 4u);
  EXPECT_EQ(manager->GetColorScheme(), manager->Resources().palettes.Get("soft blues"));
  for (const char* mesh : {kParticleMesh, kSphereMesh, kHexagonMesh, kQuadMesh}) {
    EXPECT_NE(manager->Resources().meshes.Get(mesh), nullptr) << mesh;
  }
  EXPECT_EQ(manager->Resources().meshes.Get(kHexagonMesh)->subsetTextures.front().name, "whiteblock");
  for (const char* batch : {kParticleMesh, kSphereMesh}) EXPECT_NE(manager->Resources().batches.Get(batch), nullptr);
  for (int32_t type : {CT_GRAPHICS, CT_TEXT, CT_PARTICLE_EMITTER}) EXPECT_EQ(FindModuleForType(type), manager);
  EXPECT_TRUE(manager->CommonParams().IsBuilt());
  EXPECT_NE(manager->GetSprite(), nullptr);
  EXPECT_NE(manager->PostProcessChains().Get(kGlowChain), nullptr);
  EXPECT_NE(manager->PostProcessChains().Get(kDefaultChain), nullptr);
  EXPECT_EQ(manager->Init(), 0);  // once only
}

// A scratch copy of the game's assets as the working directory.
class GraphicsInitTest : public GraphicsManagerTest {
 protected:
  // The base fixture starts last, with the copy already the working directory, so relative asset
  // names lead to files a test may change. Its start also frees the cached XML documents, which
  // would otherwise carry over from an earlier folder with the same relative names.
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qor_gfx_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    // The source folder comes from the build, not from getcwd, so the copy works from any starting
    // directory. TearDown returns there too.
    m_previous = QOR_SOURCE_DIR;
    ASSERT_EQ(std::system(("cp -r '" + m_previous + "/Assets' '" + m_dir + "/Assets'").c_str()), 0);
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    GraphicsManagerTest::SetUp();
  }
  // The reverse of SetUp: the manager ends while its assets still exist, and the process leaves
  // the folder before it is deleted, so that it isn't left in a directory that is gone.
  void TearDown() override {
    GraphicsManagerTest::TearDown();
    ASSERT_EQ(chdir(m_previous.c_str()), 0);
    ASSERT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0);
  }
  // Replaces the whole file; its folder must exist. The temporary stream closes at the end of the
  // statement, so the text is on disk before Init reads it.
  void Write(const std::string& path, const std::string& text) { std::ofstream(m_dir + "/" + path) << text; }
  void Remove(const std::string& path) { std::remove((m_dir + "/" + path).c_str()); }

  std::string m_dir, m_previous;
};

// Put in place of %STARS% in a test list, so that the particle textures and the white block load
// and only the entry added after them fails.
const char* const kStarTextures = R"(
  <tex handle="star1">Assets\Textures\star1.png</tex>
  <tex handle="star2">Assets\Textures\star2.png</tex>
  <tex handle="star3">Assets\Textures\star3.png</tex>
  <tex handle="star4">Assets\Textures\star4.png</tex>
  <tex handle="whiteblock">Assets\Textures\whiteblock.png</tex>)";

struct BadInput {
  const char* what;
  const char* textureList;  // null: the game's own
  bool removePalettes;
  // Parts of console lines, each looked for on its own: their order and any further output don't
  // matter.
  std::vector<std::string> lines;
  int result;
};

TEST_F(GraphicsInitTest, BadAssetListsAreNamedAndTheRestStillStarts) {
  // Three rows break the texture list and make Init report a failed step. The missing palette list
  // is named on the console too, but Init still returns 0.
  const BadInput cases[] = {
      {"a texture file that is missing",
       "<textures>%STARS%<tex handle=\"gone\">Assets\\Textures\\gone.png</tex></textures>",
       false,
       {"Failed to load Assets\\Textures\\gone.png as 'gone'."},
       GraphicsManager::kInitStepFailed},
      {"a texture list with another list's root",
       "<meshes><mesh handle=\"cube\">Assets\\Meshes\\cube.x</mesh></meshes>",
       false,
       {"No particle texture 'star1'", "No particle texture 'star4'"},
       GraphicsManager::kInitStepFailed},
      {"a texture list that is no XML", "tex handle=star1",
       false,
       {"Could not read Assets\\Textures.xml", "No particle texture 'star1'"},
       GraphicsManager::kInitStepFailed},
      {"no palette list", nullptr, true,
       {"Could not read Assets\\Palettes.xml", "No colour palette 'soft blues'"},
       0},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework has already run SetUp once, so each row first ends the previous state and
    // then starts on a fresh copy. Four rows thus make five starts and five ends, the last end
    // being the framework's own.
    TearDown();
    SetUp();
    if (c.textureList) {
      std::string list = c.textureList;
      const size_t stars = list.find("%STARS%");
      // Only the first row holds the marker; 7 is its length. The other lists are written as they
      // stand.
      if (stars != std::string::npos) list.replace(stars, 7, kStarTextures);
      Write("Assets/Textures.xml", list);
    }
    if (c.removePalettes) Remove("Assets/Palettes.xml");
    EXPECT_EQ(manager->Init(), c.result);
    for (const std::string& line : c.lines) EXPECT_TRUE(ConsoleSays(line)) << line;
    // What the frame uses is there whatever failed.
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_EQ(manager->DrawLists().GetLists().size(), 7u);
    EXPECT_EQ(FindModuleForType(CT_GRAPHICS), manager);
    EXPECT_NE(manager->Resources().meshes.Get(kHexagonMesh), nullptr);
    for (int frame = 0; frame < 3; ++frame) manager->Update(1.0f / 60.0f);
  }
}

// A mesh list that takes the generated meshes' handles: they can't be registered.
TEST_F(GraphicsInitTest, AFailedPrimitiveMeshIsNamed) {
  Write("Assets/Meshes.xml", R"(<meshes>
      <mesh handle="particle">Assets\Meshes\cube.x</mesh>
      <mesh handle="hexagon">Assets\Meshes\cube.x</mesh>
    </meshes>)");
  EXPECT_EQ(manager->Init(), GraphicsManager::kInitStepFailed);
  EXPECT_TRUE(ConsoleSays("Could not make the mesh 'particle'"));
  EXPECT_TRUE(ConsoleSays("Could not make the mesh 'hexagon'"));
  // The sphere's handle is free, so its mesh is still made: one refused mesh doesn't keep the
  // others, the draw lists or the particle textures from being set up.
  EXPECT_FALSE(ConsoleSays("Could not make the mesh 'sphere'"));
  EXPECT_EQ(manager->DrawLists().GetLists().size(), 7u);
  EXPECT_EQ(manager->GetParticleTextures().size(), 4u);
}

TEST_F(GraphicsManagerTest, DeviceResetBeforeInitLeavesTheSharedParametersAlone) {
  EXPECT_FALSE(manager->CommonParams().IsBuilt());
  // The fixture has already delivered the first reset, so the targets exist and this loss has
  // something to release. The reset below makes them again, while the shared parameters stay
  // unbuilt until Init.
  manager->OnLostDevice();
  EXPECT_EQ(manager->GetSprite(), nullptr);
  EXPECT_EQ(manager->GetSceneTarget(), nullptr);
  EXPECT_TRUE(manager->IsFirstFrame());
  EXPECT_EQ(manager->OnResetDevice(), 0);
  EXPECT_FALSE(manager->CommonParams().IsBuilt());
  EXPECT_NE(manager->GetSceneTarget(), nullptr);
  EXPECT_NE(manager->GetTrailTarget(), nullptr);
  EXPECT_FALSE(manager->IsTrailReady());
}

TEST_F(GraphicsManagerTest, DeviceResetAfterInitSendsTheNewViewportSize) {
  ASSERT_EQ(manager->Init(), 0);
  // Cleared first, so that the true value below can only come from OnLostDevice.
  manager->SetFirstFrame(false);
  manager->OnLostDevice();
  EXPECT_TRUE(manager->IsFirstFrame());
  EXPECT_EQ(manager->Resources().GetEffect("glow"), nullptr);
  // The size changes between loss and reset, so the reset has to read it anew. A width of 800 is
  // kept as 800 in the shared parameters and reaches the effect as 1/800 = 0.00125.
  device.ResizeBackBuffer(800, 600);
  EXPECT_EQ(manager->OnResetDevice(), 0);
  ASSERT_NE(manager->Resources().GetEffect("glow"), nullptr);
  const CommonDrawParams::Param* width = manager->CommonParams().Find(PARAM_VIEWPORT_WIDTH);
  ASSERT_NE(width, nullptr);
  EXPECT_FLOAT_EQ(width->value[0], 800.0f);
  float sent = 0.0f;
  ASSERT_TRUE(manager->Resources().GetEffect("glow")->GetValue("viewport_inv_width", &sent, sizeof sent));
  EXPECT_FLOAT_EQ(sent, 1.0f / 800.0f);
}

TEST_F(GraphicsManagerTest, TheCursorSlotHoldsANameNotAListEntry) {
  MakeDrawLists();
  AddTexture("cursor", 16, 16);
  CGraphics* first = MakeGraphics("cursor", GRAPHICS_TEXTURE, DRAW_LIST_CURSOR);
  CGraphics* second = MakeGraphics("cursor", GRAPHICS_TEXTURE, DRAW_LIST_CURSOR);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->GetDrawListIndices().empty());
  EXPECT_TRUE(first->IsScreenSpace());
  EXPECT_TRUE(manager->DrawLists().GetSpriteLayer().empty());
  // The later cursor takes the slot. Once it is destroyed, the slot doesn't fall back to the first
  // one, and looking its name up gives null instead of a pointer to a freed component.
  EXPECT_EQ(manager->DrawLists().GetCursorName(), second->GetName());
  manager->DestroyComponent(second);
  Flush();
  EXPECT_EQ(manager->GraphicsComponents().Get(manager->DrawLists().GetCursorName()), nullptr);
}

TEST_F(GraphicsManagerTest, NamesOfIdAndHandleNeverCollide) {
  MakeDrawLists();
  // Ids count up from 0. Id 1 with handle "2x" and id 12 with handle "x" would both read "12x" if
  // simply joined, hence thirteen components with the odd handle at index 1.
  std::vector<CGraphics*> made;
  while (made.size() < 13) made.push_back(MakeGraphics(made.size() == 1 ? "2x" : "x", GRAPHICS_STATIC_MESH, 0));
  ASSERT_EQ(made[1]->GetID(), 1u);
  ASSERT_EQ(made[12]->GetID(), 12u);
  EXPECT_NE(made[1]->GetName(), made[12]->GetName());
  EXPECT_EQ(manager->GraphicsComponents().Get(made[1]->GetName()), made[1]);
  EXPECT_EQ(manager->GraphicsComponents().Get(made[12]->GetName()), made[12]);
}

TEST_F(GraphicsManagerTest, ARefusedRegistrationNeverTakesTheWinnerAlong) {
  MakeDrawLists();
  // Another component already holds the name the next one will get.
  auto* winner = static_cast<CGraphics*>(ComponentManager::GetInstance()->CreateComponent(CT_GRAPHICS, nullptr));
  ASSERT_NE(winner, nullptr);
  // The next component gets the id after the winner's, so its name can be worked out before it is
  // made.
  const std::string name = MakeComponentName(winner->GetID() + 1, "x");
  GraphicsManager::GraphicsRegistry& registry = manager->GraphicsComponents();
  ASSERT_EQ(registry.RegisterObject(GraphicsManager::GraphicsRegistry::Owned(winner), name), 0);

  EXPECT_EQ(MakeGraphics("x", GRAPHICS_STATIC_MESH, 0), nullptr);
  Flush();  // the refused component is freed
  // The refused component had the same name, so a clean-up that erased by name alone would have
  // removed the winner here.
  EXPECT_EQ(registry.Get(name), winner);
  EXPECT_TRUE(manager->DrawLists().GetList(0).members.empty());
}

TEST_F(GraphicsManagerTest, AComponentFreedByAnyPathLeavesEveryContainer) {
  MakeDrawLists();
  AddTexture("sprite", 4, 4);
  CGraphics* mesh = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  CGraphics* sprite = MakeGraphics("sprite", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  CText* text = MakeText("hello");
  ASSERT_TRUE(mesh && sprite && text);
  // Copied now, because the components are gone after Flush.
  const std::string meshName = mesh->GetName(), textName = text->GetName();
  // Past the module, straight to the component manager.
  for (Component* c : std::vector<Component*>{mesh, sprite, text}) ComponentManager::GetInstance()->DestroyComponent(c);
  Flush();
  EXPECT_EQ(manager->GraphicsComponents().Get(meshName), nullptr);
  EXPECT_EQ(manager->TextComponents().Get(textName), nullptr);
  EXPECT_TRUE(manager->DrawLists().GetList(0).members.empty());
  EXPECT_TRUE(manager->DrawLists().GetSpriteLayer().empty());
  manager->Update(0.016f);  // walks the registries
}

TEST_F(GraphicsManagerTest, ACompositeHandsItsGraphicsChildToTheManager) {
  MakeDrawLists();
  // Init would do this; without it, a lookup of the module for the child's type wouldn't find the
  // manager.
  RegisterModuleForType(CT_GRAPHICS, manager);
  auto* composite = static_cast<Composite*>(ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
  CGraphics* mesh = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  ASSERT_TRUE(composite && mesh);
  composite->AddComponent(mesh);
  const std::string name = mesh->GetName();
  ComponentManager::GetInstance()->DestroyComponent(composite);
  Flush();
  EXPECT_EQ(manager->GraphicsComponents().Get(name), nullptr);
  EXPECT_TRUE(manager->DrawLists().GetList(0).members.empty());
  // Neither the composite nor its child is left alive, although only the composite was destroyed
  // by name.
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), 0u);
}

TEST_F(GraphicsManagerTest, TextsAreSetByHandleAndLeaveNoDrawList) {
  MakeDrawLists();
  CGraphics* mesh = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  CText* text = MakeText("old");
  ASSERT_TRUE(mesh && text);
  manager->SetText(text->GetName(), "new");
  EXPECT_EQ(text->GetText(), "new");
  manager->SetText("no such text", "x");  // nothing
  manager->DestroyComponent(text);
  // The mesh is the witness: removing a text, which is in no draw list, must not take an entry
  // from list 0.
  EXPECT_EQ(manager->DrawLists().GetList(0).members.size(), 1u);
  EXPECT_EQ(manager->TextComponents().Size(), 0u);
}

TEST_F(GraphicsManagerTest, OnlyGraphicsTypesAreFiled) {
  ArgList composite;
  EXPECT_EQ(manager->CreateComponent(&composite), nullptr);
  EXPECT_EQ(manager->CreateComponent(nullptr), nullptr);
  Flush();
  // A refused record leaves no component behind, even after pending deletes are flushed.
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), 0u);
}

}  // namespace
