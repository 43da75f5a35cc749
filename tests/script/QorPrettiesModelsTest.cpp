/*
 * Tests the QorPretties Lua functions for trees, flowers, fountains and models by running small
 * scripts and then inspecting the C++ objects behind them. Eval turns each Lua result into a
 * string, so an empty list means the call returned no values, while "nil" means it returned one
 * nil. Trees and flowers keep their parts in named storages that clones draw from, so growth is
 * checked in the storage and placement on the clone. Destroyed objects are detached at once but
 * freed later, in Frame, which decides how long a raw component pointer may be read.
 */
#include "ScriptFixture.h"

#include "Pulse/GraphicsPulses.h"
#include "core/MersenneTwister.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "script/Bindings.h"
#include "support/MathExpect.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace qortest {
namespace {

using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

// The script host with a graphics manager on the null device, started on
// the game's assets; the scripts run from the test asset folder.
class QorPrettiesModelsTest : public ScriptTest {
 protected:
  // The order matters: the base fixture comes first, its working folder is remembered, and the
  // graphics manager is initialised from the source folder's assets. The remembered folder is then
  // entered again, because later script files are found from there.
  void SetUp() override {
    ScriptTest::SetUp();
    const std::filesystem::path scripts = std::filesystem::current_path();
    EnterAssetRoot(SourceDir());
    graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    ASSERT_EQ(graphics->Init(), 0);
    EnterAssetRoot(scripts.string());
    // A fixed seed makes random choices repeat from run to run. TakeLines then discards the
    // startup output, so a test sees only the lines it caused itself.
    g_Random.InitGenrand(5489);
    TakeLines();
  }
  // The manager goes first, while the device and the script host it was started with still exist.
  // NothingWithoutGraphics has already deleted it by this point, so DeleteInstance has to accept a
  // second call.
  void TearDown() override {
    GraphicsManager::DeleteInstance();
    ScriptTest::TearDown();
  }

  const ConglomerateStorage* Decoration(const std::string& name) const {
    return graphics->Resources().conglomerates.Get(name);
  }
  // The storage must already exist, since the lookup result is dereferenced unchecked; a bad group
  // index throws from at(). The result refers to the live storage, so calling this again after a
  // script shows its changes.
  const std::vector<MeshInstance>& Copies(const std::string& name, size_t group = 0) const {
    return Decoration(name)->groups.at(group).instances;
  }
  // The component a Lua global holds (bare, or as a model's part), while alive.
  CGraphics* GlobalGraphics(const char* global) {
    // The pushed global is popped again before returning, which keeps the Lua stack balanced
    // across repeated calls.
    lua_getglobal(L(), global);
    auto* component = script::ArgActiveComponent<CGraphics>(L(), -1, CT_GRAPHICS);
    lua_pop(L(), 1);
    return component;
  }
  // A model global holds a Composite, so the graphics part is fetched through it. The result is
  // null once the model no longer resolves, which the destroy checks rely on.
  CGraphics* ModelGraphics(const char* global) {
    lua_getglobal(L(), global);
    auto* model = script::ArgActiveComponent<Composite>(L(), -1, CT_COMPOSITE);
    lua_pop(L(), 1);
    return model ? dynamic_cast<CGraphics*>(model->GetComponent(CT_GRAPHICS)) : nullptr;
  }
  CGraphics* Named(const std::string& name) { return graphics->GraphicsComponents().Get(name); }
  // Compares addresses only and doesn't read through the given pointer, so it also works for a
  // component that was just destroyed.
  bool InList(int32_t list, const CGraphics* component) {
    for (const CGraphics* member : graphics->DrawLists().GetList(list).members) {
      if (member == component) return true;
    }
    return false;
  }
  size_t FadingCount() const { return graphics->GetFadingCopies().Entries().size(); }

  platform::gfx::NullDevice device;
  // Not owned here: the pointer is valid from SetUp until DeleteInstance.
  GraphicsManager* graphics = nullptr;
};

TEST_F(QorPrettiesModelsTest, TreesGrowAndTheirClonesDrawTheStorage) {
  ASSERT_THAT(Eval("tree = QorPretties.createTree() return type(tree)"), ElementsAre("userdata"));
  ASSERT_EQ(Copies("tree").size(), 781u);
  // A new tree already has all its branches, each with zero length; growing changes their scale
  // and adds no instances.
  for (const MeshInstance& branch : Copies("tree")) ASSERT_EQ(branch.scale.z, 0.0f);
  Eval("QorPretties.growTree(tree, 0.5)");
  // The root is 15 long when fully grown, so growth 0.5 gives 7.5. Branch 1 reaches 7.5 at full
  // growth and so reads 3.75 here. Branch 2, checked below at growth 1, reaches 3.75, half of
  // branch 1 again.
  EXPECT_FLOAT_EQ(Copies("tree")[0].scale.z, 7.5f);
  EXPECT_FLOAT_EQ(Copies("tree")[1].scale.z, 3.75f);
  // Level one at half its angle: pi/8 from the root's axis (+y).
  const Vec3 axis = platform::math::Vec3TransformNormal({0, 0, 1}, Copies("tree")[1].rotation);
  // For a unit axis, the y component is the cosine of its angle to +y, so acos recovers that
  // angle. The tolerance allows for float error in the rotation.
  EXPECT_NEAR(std::acos(axis.y), 3.14159265f / 8.0f, 1e-4f);
  Eval("QorPretties.growTree(tree, 1)");
  EXPECT_FLOAT_EQ(Copies("tree")[2].scale.z, 3.75f);

  const std::vector<std::string> name = Eval("return QorPretties.cloneTree(1, 2, 3)");
  ASSERT_EQ(name.size(), 1u);
  // Cloning returns a component name rather than an object: digits, a colon and the storage's
  // name. That name is the key for looking the clone up in the manager.
  EXPECT_THAT(name[0], MatchesRegex("[0-9]+:tree"));
  CGraphics* clone = Named(name[0]);
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(InList(DRAW_LIST_DECORATIONS, clone));
  EXPECT_TRUE(clone->HasFixedMatrix());
  EXPECT_EQ(clone->GetPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(clone->GetEffectName(), "default");
  EXPECT_EQ(clone->GetCullMode(), 1u);

  // Destroyed, the tree reads as nothing; its storage stays as last grown.
  Eval("QorPretties.destroyTree(tree) QorPretties.destroyTree(tree) QorPretties.growTree(tree, 0)");
  // Growth 0 would have set this length to 0, so 15 proves that the call on the destroyed tree was
  // ignored.
  EXPECT_FLOAT_EQ(Copies("tree")[0].scale.z, 15.0f);
  EXPECT_THAT(Eval("QorPretties.destroyTree(nil) return QorPretties.getTreeState(tree)"), IsEmpty());
}

// One tree storage: a second tree is refused, also after the first was
// destroyed (its storage still draws); nothing leaks.
TEST_F(QorPrettiesModelsTest, SecondTreeIsRefused) {
  EXPECT_THAT(Eval("first = QorPretties.createTree() return QorPretties.createTree()"), IsEmpty());
  EXPECT_THAT(Eval("QorPretties.destroyTree(first) return QorPretties.createTree()"), IsEmpty());
  // A second build into the same storage would have changed this count.
  EXPECT_EQ(Copies("tree").size(), 781u);
}

TEST_F(QorPrettiesModelsTest, FlowerKindsPickMeshAndLeafPairs) {
  struct Case {
    const char* kind;
    const char* name;
    size_t parts;
  };
  // The kind is cut to a whole number, and the part count is 10 plus two for each step of kind:
  // 3.7 becomes 3 and gives 10 + 2 * 3 = 16, where rounding to 4 would give 18. Kinds 2 and 3 have
  // storages of their own, while 5 falls back to flower1.
  const Case cases[] = {{"2", "flower2", 14}, {"3.7", "flower3", 16}, {"5", "flower1", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_THAT(Eval(std::string("return type(QorPretties.createFlower(") + c.kind + "))"), ElementsAre("userdata"));
    // Has to stop the test on null, because Copies dereferences the storage without checking.
    ASSERT_NE(Decoration(c.name), nullptr);
    EXPECT_EQ(Copies(c.name).size(), c.parts);
  }
  // Out of range: refused, and nothing is built.
  for (const char* kind : {"-1", "-2147483648", "1001", "1e9", "1/0"}) {
    // The infinite and huge values matter because converting a float that doesn't fit into an
    // integer is undefined in C++, so they must be refused before any conversion.
    EXPECT_THAT(Eval(std::string("return QorPretties.createFlower(") + kind + ")"), IsEmpty()) << kind;
  }
  EXPECT_EQ(graphics->Resources().conglomerates.Size(), 4u);  // the fountain and three flowers
}

TEST_F(QorPrettiesModelsTest, FlowersGrowResetAndFlash) {
  Eval("flower = QorPretties.createFlower(0) clone = QorPretties.cloneFlower(4, 5, 6, 0)");
  CGraphics* clone = nullptr;
  {
    const std::vector<std::string> name = Eval("return clone");
    ASSERT_EQ(name.size(), 1u);
    EXPECT_THAT(name[0], MatchesRegex("[0-9]+:flower1"));
    clone = Named(name[0]);
  }
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(InList(DRAW_LIST_DECORATIONS, clone));
  EXPECT_EQ(clone->GetPosition(), Vec3(4, 5, 6));
  ASSERT_EQ(Copies("flower1").size(), 10u);

  // Nothing shown yet: nothing to flash. The result is the last argument.
  EXPECT_THAT(Eval("return QorPretties.flashFlower(clone, flower) == flower"), ElementsAre("true"));
  EXPECT_EQ(FadingCount(), 0u);
  Eval("QorPretties.growFlower(flower) QorPretties.growFlower(flower)");
  // Each growFlower call shows one more part, so two calls reach index 1. A shown part has the
  // identity rotation; a hidden one has an all-zero matrix, which collapses it to nothing.
  EXPECT_EQ(Copies("flower1")[1].rotation, Mat4());
  EXPECT_THAT(Eval("return QorPretties.flashFlower(clone, flower, 'third')"), ElementsAre("third"));
  ASSERT_EQ(FadingCount(), 1u);
  EXPECT_EQ(graphics->GetFadingCopies().Entries()[0].copy.ownerId, clone->GetID());
  // The flash copies the part shown last, index 1, and records the clone as its owner. The
  // position comes from the shared storage, not from the clone.
  EXPECT_EQ(graphics->GetFadingCopies().Entries()[0].copy.offset, Copies("flower1")[1].position);
  // A name of no component, or a destroyed flower: nothing queued.
  EXPECT_THAT(Eval("return QorPretties.flashFlower('0:nothing', flower) == flower"), ElementsAre("true"));
  EXPECT_THAT(Eval("return QorPretties.flashFlower()"), ElementsAre("nil"));
  EXPECT_EQ(FadingCount(), 1u);

  Eval("QorPretties.resetFlower(flower)");
  for (const MeshInstance& part : Copies("flower1")) EXPECT_NE(part.rotation, Mat4());
  EXPECT_THAT(Eval("return QorPretties.getFlowerState(flower)"), IsEmpty());

  Eval("QorPretties.destroyFlower(flower) QorPretties.destroyFlower(flower) QorPretties.destroyFlower(nil)");
  Eval("QorPretties.growFlower(flower) QorPretties.resetFlower(flower) QorPretties.flashFlower(clone, flower)");
  // Had growFlower worked on the destroyed flower, part 0 would now be the identity. The zero
  // matrix is what the earlier reset left behind.
  EXPECT_EQ(Copies("flower1")[0].rotation, Mat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(FadingCount(), 1u);
  // The storage stays for the clones.
  EXPECT_NE(Decoration("flower1"), nullptr);
}

// Two flowers of one kind share its storage: growing the larger one never
// reaches past the parts of the storage that was built first.
TEST_F(QorPrettiesModelsTest, FlowersOfOneKindShareTheirStorage) {
  // Kind 1 builds 12 parts, and kind 7, which would have 24 by the same rule, joins that storage.
  // Forty growth calls run past both counts, so an index limited by the larger flower would leave
  // the arrays.
  Eval("small = QorPretties.createFlower(1) large = QorPretties.createFlower(7)");
  ASSERT_EQ(Copies("flower1").size(), 12u);
  Eval("for i = 1, 40 do QorPretties.growFlower(large) end");
  EXPECT_EQ(Copies("flower1", 1)[0].rotation, Mat4());
}

TEST_F(QorPrettiesModelsTest, FountainIsABareComponentInListSix) {
  ASSERT_THAT(Eval("fountain = QorPretties.makeFountain(1, 2, 3) return type(fountain)"), ElementsAre("userdata"));
  CGraphics* fountain = GlobalGraphics("fountain");
  ASSERT_NE(fountain, nullptr);
  EXPECT_TRUE(InList(DRAW_LIST_FOUNTAINS, fountain));
  EXPECT_EQ(fountain->GetHolder()->name, "fountain");
  EXPECT_EQ(fountain->GetPosition(), Vec3(1, 2, 3));
  Eval("QorPretties.setGraphicsScale(fountain, 2, 3, 4)");
  EXPECT_EQ(fountain->GetScale(), Vec3(2, 3, 4));
  // The name is saved now because the lookup after destruction needs it to show that the component
  // is no longer registered.
  const std::string name = fountain->GetName();
  Eval("QorPretties.destroyFountain(fountain)");
  EXPECT_FALSE(InList(DRAW_LIST_FOUNTAINS, fountain));
  EXPECT_EQ(Named(name), nullptr);
  // Destroyed: it reads as nothing, also before the flush.
  Eval("QorPretties.destroyFountain(fountain) QorPretties.setGraphicsScale(fountain, 9, 9, 9) "
       "QorPretties.destroyFountain(nil)");
  // Reading through the pointer is still valid here, as the component is only freed in the Frame
  // call below. After that, only the Lua global may be used.
  EXPECT_EQ(fountain->GetScale(), Vec3(2, 3, 4));
  Frame(0.016f);
  Eval("QorPretties.destroyFountain(fountain) QorPretties.setGraphicsScale(fountain, 9, 9, 9)");
}

TEST_F(QorPrettiesModelsTest, ModelsArePlacedScaledTurnedAndFaded) {
  ASSERT_THAT(Eval("model = QorPretties.loadModel('cube', 1, 2, 3) return type(model)"), ElementsAre("userdata"));
  // This local hides the fixture's manager of the same name for the rest of the test; InList still
  // uses the manager.
  CGraphics* graphics = ModelGraphics("model");
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(graphics->GetOwner()->GetType(), CT_COMPOSITE);
  EXPECT_TRUE(InList(DRAW_LIST_MAIN, graphics));
  EXPECT_EQ(graphics->GetHolderKind(), static_cast<uint32_t>(MESH_HOLDER_STATIC));
  EXPECT_EQ(graphics->GetPosition(), Vec3(1, 2, 3));
  const auto* pulse = dynamic_cast<const PulseParams*>(graphics->GetFunctionData());
  ASSERT_NE(pulse, nullptr);
  // The model carries pulse settings but stands still: its step is 0 and neither a beat nor a
  // frame function is attached.
  EXPECT_EQ(pulse->pulseStep, 0.0f);
  EXPECT_EQ(pulse->restScale, 1.0f);
  EXPECT_EQ(pulse->peakScale, 2.0f);
  EXPECT_EQ(graphics->GetBeatFunction(), nullptr);
  EXPECT_EQ(graphics->GetFrameFunction(), nullptr);

  Eval("QorPretties.setModelPos(model, 4, 5, 6) QorPretties.setModelScale(model, 2, 2, 2)");
  EXPECT_EQ(graphics->GetPosition(), Vec3(4, 5, 6));
  EXPECT_EQ(graphics->GetScale(), Vec3(2));
  Eval("QorPretties.setModelRotation(model, 1, 0, 0)");
  EXPECT_EQ(graphics->GetOrientation(), Vec3(1, 0, 0));
  Eval("QorPretties.setModelYPR(model, 0.5, 0.25, 0.125)");
  mathexpect::ExpectNear(platform::math::MatrixRotationYawPitchRoll(0.5f, 0.25f, 0.125f), graphics->GetRotation());
  // The yaw, pitch and roll call writes the rotation matrix only, so the orientation set before it
  // must survive.
  EXPECT_EQ(graphics->GetOrientation(), Vec3(1, 0, 0));
  graphics->SetColor({0.2f, 0.3f, 0.4f, 1.0f});
  Eval("QorPretties.setModelAlpha(model, 0.5)");
  // Setting alpha replaces the whole colour with white at that alpha, so the tint set just before
  // is lost.
  EXPECT_EQ(graphics->GetColor(), Vec4(1, 1, 1, 0.5f));

  // A mesh that isn't loaded still gives a model, drawing nothing.
  EXPECT_THAT(Eval("return type(QorPretties.loadModel('no such mesh', 0, 0, 0))"), ElementsAre("userdata"));

  Eval("QorPretties.destroyModel(model) QorPretties.destroyModel(model) QorPretties.destroyModel(nil)");
  Eval("QorPretties.setModelPos(model, 7, 7, 7)");
  EXPECT_EQ(graphics->GetPosition(), Vec3(4, 5, 6));
  Frame(0.016f);
  // The Lua global still holds its userdata after the object is freed, and must resolve to null
  // instead of a stale pointer.
  EXPECT_EQ(ModelGraphics("model"), nullptr);
  Eval("QorPretties.setModelAlpha(model, 0) QorPretties.setModelYPR(model, 1, 1, 1)");
}

// Every model and decoration function with no arguments and with arguments
// of every wrong kind, huge values and destroyed objects: no crash, no Lua
// error.
TEST_F(QorPrettiesModelsTest, GarbageArgumentsNeverCrash) {
  ASSERT_NE(Start("QorPrettiesModelsGarbage"), nullptr);
  const std::vector<std::string> lines = TakeLines();
  ASSERT_FALSE(lines.empty());
  // The script prints its summary last, so this line also proves that it ran to the end. All
  // captured lines are shown on failure to help find the function at fault.
  EXPECT_EQ(lines.back(), "QorPretties models garbage: 22 names, 0 errors, 0 missing") << ::testing::PrintToString(lines);
  // Bad values may be stored without harm and only cause trouble when used, so a few frames and
  // graphics updates run afterwards.
  for (int i = 0; i < 3; ++i) {
    Frame(0.016f);
    graphics->Update(0.016f);
  }
}

// Without the graphics manager the functions give no values.
TEST_F(QorPrettiesModelsTest, NothingWithoutGraphics) {
  // From here on the fixture's graphics pointer is dangling, so only script calls follow.
  GraphicsManager::DeleteInstance();
  for (const char* call : {"createTree()", "createFlower(1)", "makeFountain(0, 0, 0)", "loadModel('cube', 0, 0, 0)",
                           "cloneTree(0, 0, 0)", "cloneFlower(0, 0, 0, 1)"}) {
    EXPECT_THAT(Eval(std::string("return QorPretties.") + call), IsEmpty()) << call;
  }
}

}  // namespace
}  // namespace qortest
