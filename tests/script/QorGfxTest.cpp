/*
 * Drives the QorGfx script functions with short Lua snippets and checks both the values Lua gets
 * back and the state they leave in the graphics manager, camera, screen effects, input and
 * overlay. A snippet run by Eval stores an object in a Lua global; the C++ side then finds that
 * object's graphics or text part through the global and inspects it. Destruction has two stages
 * that many tests rely on: a destroy call makes the object unusable at once, and Flush then frees
 * it. Derived fixtures add an input manager or a mesh helper, and a separate one runs with a real
 * application window.
 */
#include "ScriptFixture.h"

#include "effects/CParticleEmitter.h"
#include "graphics/GraphicsManagerFixture.h"
#include "input/InputManager.h"
#include "input/InputMap.h"
#include "platform/app/App.h"
#include "platform/input/scripted/ScriptedInputBackend.h"
#include "graphics/TrendWhore.h"
#include "script/Bindings.h"
#include "script/CompositeParts.h"
#include "support/MathExpect.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

// The script host with a graphics manager on the null device, started on
// the script test folder (which has no asset lists), with the textures
// "star1" (64 x 32, two frames), "cursor" and "whiteblock" and the mesh
// "cube" registered by hand.
class QorGfxTest : public ScriptTest {
 protected:
  // The order matters: the script host comes first, then the manager is created on the device,
  // given its device reset and initialised, and only then do the registries take the test assets.
  // The final TakeLines drops what setup printed, so a test that expects no output sees only its
  // own lines.
  void SetUp() override {
    ScriptTest::SetUp();
    graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    graphics->Init();
    AddTestTexture(*graphics, "star1", 64, 32);
    AddTestTexture(*graphics, "cursor", 16, 16);
    AddTestTexture(*graphics, "whiteblock", 1, 1);
    AddTestMesh(*graphics, "cube", 2.0f);
    TakeLines();
  }
  // Undoes SetUp in reverse: the manager goes while the script host still exists.
  void TearDown() override {
    GraphicsManager::DeleteInstance();
    ScriptTest::TearDown();
  }

  // Gives null when the global holds no object with such a part, for example after the object was
  // destroyed and flushed, so tests check the pointer before using it.
  CGraphics* GraphicsOf(const char* name) { return PartOfGlobal<CGraphics>(name, CT_GRAPHICS); }
  CText* TextOf(const char* name) { return PartOfGlobal<CText>(name, CT_TEXT); }

  // Compares addresses, so a different sprite showing the same texture does not count as a match.
  bool InSpriteLayer(const CGraphics* sprite) const {
    const auto& layer = graphics->DrawLists().GetSpriteLayer();
    return std::find(layer.begin(), layer.end(), sprite) != layer.end();
  }
  // The index is checked by at(), so one that names no list throws instead of reading outside the
  // container. A negative index becomes a huge size_t and throws as well.
  bool InList(int32_t index, CGraphics* component) const {
    const auto& members = graphics->DrawLists().GetLists().at(static_cast<size_t>(index)).members;
    return members.count(component) != 0;
  }

  // A member of the fixture, so it is still alive when TearDown deletes the manager created on it.
  platform::gfx::NullDevice device;
  // Borrowed: the instance is released through DeleteInstance, and the pointer must not be used
  // after TearDown.
  GraphicsManager* graphics = nullptr;
};

// ---- sprites

// Where createSprite and createAnimatedSprite file a sprite: "cursor" is the
// cursor slot only for createSprite, "default" names no draw list, another
// name a draw list when there is one.
TEST_F(QorGfxTest, SpritesAreFiledByHandleAndDrawListName) {
  // A list really called "default" is made on purpose. Without it, the cases below could not tell
  // a reserved name from a name whose lookup simply found nothing.
  Eval("QorGfx.createDrawList('default', true) QorGfx.createDrawList('hud', true)");
  const int32_t hud = graphics->DrawLists().FindDrawList("hud");
  // The new list must lie behind the built-in ones, and its index is what InList uses for each
  // case below.
  ASSERT_GE(hud, DRAW_LIST_DEFAULT_COUNT);
  struct Case {
    const char* code;
    const char* place;
  };
  // Each row pairs a call with the one place its sprite must end up. The two functions differ on
  // the same arguments: 'star1' with 'hud' goes to the list from createSprite but to the sprite
  // layer from createAnimatedSprite.
  const Case cases[] = {
      {"QorGfx.createSprite('cursor', 'default', 5, 6)", "cursor"},
      {"QorGfx.createAnimatedSprite('cursor', 'default', 5, 6)", "sprites"},
      {"QorGfx.createSprite('star1', 'default', 5, 6)", "sprites"},
      {"QorGfx.createSprite('star1', 'hud', 5, 6)", "hud"},
      {"QorGfx.createAnimatedSprite('star1', 'hud', 5, 6)", "sprites"},
      {"QorGfx.createSprite('star1', 'no such list', 5, 6)", "sprites"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Eval(std::string("sprite = ") + c.code);
    CGraphics* sprite = GraphicsOf("sprite");
    ASSERT_NE(sprite, nullptr);
    // The graphics part belongs to the object that Lua holds, which is why destroying that object
    // takes the part along.
    EXPECT_EQ(sprite->GetOwner(), Global("sprite"));
    EXPECT_EQ(sprite->GetHolderKind(), MESH_HOLDER_TEXTURE);
    mathexpect::ExpectNear(platform::math::Vec3(5.0f, 6.0f, 0.0f), sprite->GetPosition());
    const std::string place = c.place;
    // This check and the next two compare a fact with the expected place, so they fail both when
    // the sprite is missing from its place and when it also turns up in another.
    EXPECT_EQ(graphics->DrawLists().GetCursorName() == sprite->GetName(), place == "cursor");
    EXPECT_EQ(InSpriteLayer(sprite), place == "sprites");
    EXPECT_EQ(InList(hud, sprite), place == "hud");
    // This holds for the "hud" case too, because that list was created with true as its second
    // argument.
    EXPECT_TRUE(sprite->IsScreenSpace());
  }
  // No list named "default" took a member.
  EXPECT_TRUE(graphics->DrawLists().GetList(graphics->DrawLists().FindDrawList("default")).members.empty() ||
              graphics->DrawLists().FindDrawList("default") == 0);
}

TEST_F(QorGfxTest, SpriteSettings) {
  // Two sprites of the same texture are needed: the later one ends up last in the sprite layer,
  // which gives the reordering check below something to change.
  Eval("sprite = QorGfx.createSprite('star1', 'default', 1, 2) other = QorGfx.createSprite('star1', 'default', 0, 0)");
  CGraphics* sprite = GraphicsOf("sprite");
  ASSERT_NE(sprite, nullptr);
  Eval("QorGfx.setSpritePos(sprite, 100, 120) QorGfx.setSpriteScale(sprite, 2, 3, 0.9) "
       "QorGfx.setSpriteTint(sprite, 1, 0.5, 0.25, 0.75)");
  mathexpect::ExpectNear(platform::math::Vec3(100.0f, 120.0f, 0.0f), sprite->GetPosition());
  mathexpect::ExpectNear(platform::math::Vec3(2.0f, 3.0f, 0.0f), sprite->GetScale());  // anchor 0.9 truncated
  EXPECT_EQ(sprite->GetColor(), platform::math::Vec4(1.0f, 0.5f, 0.25f, 0.75f));

  Eval("QorGfx.showSprite(sprite, false)");
  EXPECT_FALSE(sprite->IsVisible());
  Eval("QorGfx.setSpriteVisible(sprite, 1)");
  EXPECT_TRUE(sprite->IsVisible());
  // A missing argument reads as false, while the number 1 above counted as true, following Lua's
  // rule that only nil and false are false.
  Eval("QorGfx.setSpriteVisible(sprite)");
  EXPECT_FALSE(sprite->IsVisible());

  // The cast relies on a sprite's holder being a texture holder. The three fields are then moved
  // away from their start values by hand, so the rewind by playSpriteAnimation can be seen.
  auto* holder = static_cast<TexHolder*>(sprite->GetHolder());
  holder->currentFrame = 3;
  holder->frameClock = 0.5f;
  holder->stopped = true;
  Eval("QorGfx.playSpriteAnimation(sprite)");
  EXPECT_EQ(holder->currentFrame, 0);
  EXPECT_EQ(holder->frameClock, 0.0f);
  EXPECT_FALSE(holder->stopped);
  // The same holder pointer is read afterwards, so this also shows that the texture name changes
  // inside the existing holder.
  Eval("QorGfx.changeSprite(sprite, 'cursor')");
  EXPECT_EQ(holder->name, "cursor");

  // onTopDamnit draws the first sprite last.
  CGraphics* other = GraphicsOf("other");
  // Confirms the starting order. If the first sprite were already last, the check after the call
  // would prove nothing.
  EXPECT_EQ(graphics->DrawLists().GetSpriteLayer().back(), other);
  Eval("QorGfx.onTopDamnit(sprite)");
  EXPECT_EQ(graphics->DrawLists().GetSpriteLayer().back(), sprite);

  Eval("QorGfx.hideSprites(true)");
  EXPECT_TRUE(graphics->hideSprites);
  Eval("QorGfx.hideSprites(false)");
  EXPECT_FALSE(graphics->hideSprites);
}

// The texture registry has no loader: caching always fails and changes nothing.
TEST_F(QorGfxTest, CacheSpriteAlwaysFails) {
  const size_t before = graphics->Resources().textures.Size();
  // The path is escaped twice: four backslashes in C++ are two in the Lua source and one in the
  // string Lua passes on. No returned value is how the failure reaches the script.
  EXPECT_THAT(Eval("return QorGfx.cacheSprite('Assets\\\\Textures\\\\star1.png', 'cached')"), IsEmpty());
  EXPECT_EQ(graphics->Resources().textures.Size(), before);
  EXPECT_EQ(graphics->Resources().textures.Get("cached"), nullptr);
}

// ---- texts

TEST_F(QorGfxTest, TextSettings) {
  // A text starts opaque white and is registered under its own component name, which is how the
  // registry lookup below finds it.
  Eval("text = QorGfx.createText('mono', 'two words', 30, 40)");
  CText* text = TextOf("text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetOwner(), Global("text"));
  EXPECT_EQ(text->GetText(), "two words");
  EXPECT_EQ(text->GetFontHandle(), "mono");
  mathexpect::ExpectNear(platform::math::Vec3(30.0f, 40.0f, 0.0f), text->GetPosition());
  EXPECT_EQ(text->GetColor(), platform::math::Vec4(1.0f));
  EXPECT_EQ(graphics->TextComponents().Get(text->GetName()), text);

  // Only x and y are given; the position keeps a z of 0.
  Eval("QorGfx.setTextPos(text, 7, 8) QorGfx.setTextMessage(text, 'changed')");
  mathexpect::ExpectNear(platform::math::Vec3(7.0f, 8.0f, 0.0f), text->GetPosition());
  EXPECT_EQ(text->GetText(), "changed");

  // Colour and tint keep the alpha; the alpha keeps the colour.
  Eval("QorGfx.setTextAlpha(text, 0.5) QorGfx.setTextColor(text, 1, 0, 0)");
  EXPECT_EQ(text->GetColor(), platform::math::Vec4(1.0f, 0.0f, 0.0f, 0.5f));
  Eval("QorGfx.setTextTint(text, 0, 1, 0)");
  EXPECT_EQ(text->GetColor(), platform::math::Vec4(0.0f, 1.0f, 0.0f, 0.5f));

  // The bounds and the anchor are cut to whole numbers, so 200.9 becomes 200 and 4.7 becomes 4,
  // while the scale keeps its values as floats.
  Eval("QorGfx.setTextScale(text, 2, 3, 4.7) QorGfx.setTextBounds(text, 200.9, 50)");
  EXPECT_EQ(text->GetScale(), platform::math::Vec2(2.0f, 3.0f));
  EXPECT_EQ(text->GetAnchor(), 4u);
  EXPECT_EQ(text->GetBounds(), platform::math::Vec2(200.0f, 50.0f));

  // Switching the typewriter on moves the caret back to the start and sets a step time of 0.01,
  // which focusAppear later replaces.
  Eval("QorGfx.setTextTypewriter(text, true)");
  EXPECT_EQ(text->GetCaret(), 0u);
  EXPECT_FLOAT_EQ(text->GetStepTime(), 0.01f);
  // Switching it off puts the caret on the last character, not behind it: "changed" has 7
  // characters, so the caret is 6.
  Eval("QorGfx.setTextTypewriter(text, false)");
  EXPECT_EQ(text->GetCaret(), std::string("changed").size() - 1);
  Eval("QorGfx.caretZero(text)");
  EXPECT_EQ(text->GetCaret(), 0u);

  EXPECT_FALSE(text->HasDropShadow());
  Eval("QorGfx.setDropShadow(text)");
  EXPECT_TRUE(text->HasDropShadow());

  // Asked before any focus effect has begun, the answer is false; it does not mean that an effect
  // is running.
  EXPECT_THAT(Eval("return QorGfx.isFocusDoneYet(text)"), ElementsAre("false"));
  // The second argument becomes the step time, here 0.5.
  Eval("QorGfx.focusAppear(text, 0.5, true, true)");
  EXPECT_TRUE(text->IsFocusActive());
  EXPECT_FLOAT_EQ(text->GetStepTime(), 0.5f);
}

// The bindings that once lacked a nil test, and every other sprite and text
// binding, given nil, a destroyed object (before and after it is freed), an
// object without the needed part or a value of another kind: no values, no
// error, nothing changed.
TEST_F(QorGfxTest, ObjectsThatAreNotThereDoNothing) {
  // The last text is destroyed in the same snippet that makes it, so the global "gone" starts out
  // holding an object whose destruction has been requested but not yet carried out by Flush.
  Eval("text = QorGfx.createText('mono', 'kept', 1, 1) sprite = QorGfx.createSprite('star1', 'default', 1, 1) "
       "other = QorGfx.createSprite('star1', 'default', 1, 1) "
       "gone = QorGfx.createText('mono', 'gone', 1, 1) QorGfx.destroyText(gone)");
  // Both pointers are kept across the Flush in the loop. That is sound because only "gone" was
  // asked to be destroyed.
  CText* text = TextOf("text");
  CGraphics* sprite = GraphicsOf("sprite");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(sprite, nullptr);
  // Each entry is Lua source with %s where the object goes. The other arguments differ from the
  // current settings, so a call that got through would leave a visible change.
  const char* calls[] = {"setTextTint(%s, 0, 0, 0)", "caretZero(%s)", "onTopDamnit(%s)", "setTextColor(%s, 0, 0, 0)",
                         "setTextAlpha(%s, 0)", "setTextMessage(%s, 'x')", "setTextTypewriter(%s, true)",
                         "setDropShadow(%s)", "focusAppear(%s, 1)", "isFocusDoneYet(%s)", "setSpritePos(%s, 9, 9)",
                         "setSpriteTint(%s, 0, 0, 0, 0)", "showSprite(%s, false)", "setSpriteScale(%s, 9, 9, 9)",
                         "playSpriteAnimation(%s)", "changeSprite(%s, 'cursor')", "lockCameraOnComponent(%s, 5, 0, 0, 1)"};
  // The text is no sprite, the sprite no text; the other values are nothing.
  for (const char* value : {"nil", "gone", "42", "'text'", "{}", "QorGfx"}) {
    for (const char* call : calls) {
      // The leading return makes Eval report what the function gives back, so an empty result
      // means no values at all, not even a nil.
      std::string code = std::string("return QorGfx.") + call;
      // Replaces the two characters of the placeholder: "setTextAlpha(%s, 0)" with the value 42
      // becomes "setTextAlpha(42, 0)". Each entry must therefore contain a placeholder, or find
      // would return npos and replace would throw.
      code.replace(code.find("%s"), 2, value);
      EXPECT_THAT(Eval(code), IsEmpty()) << code;
    }
    if (std::string(value) == "gone") Flush();  // the second round meets it freed
  }
  // These objects are alive but have the wrong part, such as a sprite given to a text function, so
  // passing the liveness test alone must not be enough.
  for (const char* call : {"setTextTint(sprite, 0, 0, 0)", "caretZero(sprite)", "setTextMessage(sprite, 'x')",
                           "onTopDamnit(text)", "setSpritePos(text, 9, 9)", "isFocusDoneYet(sprite)"}) {
    EXPECT_THAT(Eval(std::string("return QorGfx.") + call), IsEmpty()) << call;
  }
  // The calls above ran without a check of their effects, so the checks from here on compare the
  // live objects with the values they were created with.
  EXPECT_EQ(text->GetText(), "kept");
  EXPECT_EQ(text->GetColor(), platform::math::Vec4(1.0f));
  EXPECT_FALSE(text->HasDropShadow());
  mathexpect::ExpectNear(platform::math::Vec3(1.0f, 1.0f, 0.0f), sprite->GetPosition());
  // Still the later sprite, so no onTopDamnit call reordered the layer.
  EXPECT_EQ(graphics->DrawLists().GetSpriteLayer().back(), GraphicsOf("other"));
  EXPECT_FALSE(graphics->GetCamera().IsLocked());
  EXPECT_THAT(TakeLines(), IsEmpty());
}

// A destroyed object is refused from the request on, and its part goes with it.
TEST_F(QorGfxTest, DestroyedObjectsGoWithTheirParts) {
  Eval("sprite = QorGfx.createSprite('star1', 'default', 1, 1) text = QorGfx.createText('mono', 'x', 1, 1)");
  // The names are copied before the objects are destroyed, because the registries are searched by
  // them afterwards, when the parts can no longer be asked.
  const std::string spriteName = GraphicsOf("sprite")->GetName();
  const std::string textName = TextOf("text")->GetName();
  // The sprite is destroyed twice in one snippet; the second request meets an object that is
  // already marked and must change nothing.
  Eval("QorGfx.destroySprite(sprite) QorGfx.destroyText(text) QorGfx.destroySprite(sprite)");
  // Runs before Flush, while the memory still exists, so it tests refusal by state and not by
  // absence.
  EXPECT_THAT(Eval("QorGfx.setSpritePos(sprite, 50, 50) return QorGfx.isFocusDoneYet(text)"), IsEmpty());
  Flush();
  // After Flush the Lua global no longer leads to an object, although the script never set it to
  // nil.
  EXPECT_EQ(Global("sprite"), nullptr);
  EXPECT_EQ(graphics->GraphicsComponents().Get(spriteName), nullptr);
  EXPECT_EQ(graphics->TextComponents().Get(textName), nullptr);
  EXPECT_TRUE(graphics->DrawLists().GetSpriteLayer().empty());
  // With both objects and their parts gone no component is left alive, so the setup itself must
  // not leave any behind either.
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), 0u);
}

// ---- text input and the action listing

// With the input manager on the scripted backend and, for useJoyMessage, a
// player with an action map.
class QorGfxInputTest : public QorGfxTest {
 protected:
  // The backend has to be in place before Init, which starts the manager on it. SetBackend
  // receives a unique_ptr, so the input manager's side owns the backend from then on.
  void SetUp() override {
    QorGfxTest::SetUp();
    input = inputSystem::InputManager::CreateInstance();
    input->SetBackend(std::make_unique<platform::input::ScriptedInputBackend>());
    ASSERT_EQ(input->Init(), 0);
  }
  // The input manager was created last and goes first, before the graphics manager and the script
  // host.
  void TearDown() override {
    inputSystem::InputManager::DeleteInstance();
    QorGfxTest::TearDown();
  }
  // The Lua global Player: a Composite with an action map.
  inputSystem::InputMap* MakePlayer() {
    Composite* player = script::MakeComposite();
    // The record carries the input manager that the new action map is to work with. The cast after
    // it gives null if the added part is not an InputMap, so callers test the result.
    inputSystem::InputMapArgList record(nullptr, 0, input);
    auto* map = dynamic_cast<inputSystem::InputMap*>(script::AddPart(*player, record));
    SetGlobalComponent("Player", player);
    return map;
  }
  // A single result comes back unchanged. Any other number of results is printed between angle
  // brackets, such as <{}> for none, so it fails the comparison and shows in the message what was
  // returned.
  std::string TextUpdate(const std::string& arguments) {
    const std::vector<std::string> results = Eval("return QorGfx.textUpdate(" + arguments + ")");
    return results.size() == 1 ? results[0] : "<" + ::testing::PrintToString(results) + ">";
  }

  inputSystem::InputManager* input = nullptr;
};

// The typed characters are applied, then the string is cut to the length.
TEST_F(QorGfxInputTest, TextUpdateAppliesTypingAndCutsToLength) {
  struct Case {
    const char* arguments;
    const char* result;
  };
  // Lengths below zero, far outside the int range, NaN (0/0) or missing must give the same result
  // as length 0. A number as the first argument is taken as its text: 12345 cut to 4 gives "1234".
  const Case cases[] = {
      {"'hello', 3", "hel"}, {"'hello', 5", "hello"}, {"'hi', 10", "hi"}, {"'hi', 0", ""},
      {"'hi', -1", ""},      {"'hi', -1e300", ""},   {"'hi', 0/0", ""},  {"'hi'", ""},
      {"nil, 5", ""},        {"12345, 4", "1234"},   {"{}, 3", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUpdate(c.arguments), c.result) << c.arguments;

  // The characters wait in the input manager until the next textUpdate takes them. They are added
  // only after the table has run, so those cases see the cutting alone.
  for (char typed : {'a', 'b', '\x7f', 'c'}) input->AddTypedChar(typed);
  EXPECT_EQ(TextUpdate("'xy', 3"), "xya");  // "xy", then "a", "b", an erase and "c": "xyac", cut
  EXPECT_EQ(TextUpdate("'xy', 10"), "xy");  // the typing was taken
  // The queue is empty again here, so the erase is the only typed character and must not reach
  // below the start of the string.
  input->AddTypedChar('\x7f');
  EXPECT_EQ(TextUpdate("'', 10"), "");  // erasing from nothing
}

TEST_F(QorGfxInputTest, UseJoyMessageListsThePlayersBindings) {
  Eval("text = QorGfx.createText('mono', 'before', 1, 1)");
  CText* text = TextOf("text");
  // Called while the global Player does not exist yet, so the text must keep its message.
  Eval("QorGfx.useJoyMessage(text, 4, 2, false)");
  EXPECT_EQ(text->GetText(), "before");  // no player yet
  inputSystem::InputMap* map = MakePlayer();
  ASSERT_NE(map, nullptr);
  struct Case {
    const char* arguments;
    std::string expected;
  };
  // The arguments are first action, count and remap flag. Out-of-range values are clamped: a start
  // of -5 becomes 0, a start of 1000 becomes the last action, and 18 with 100 becomes 18 with 6.
  // With the flag set the result depends on the start alone, whatever the count.
  const Case cases[] = {
      {"4, 2, false", map->DescribeBindings(4, 2)},
      {"4, 2, true", "Low Beat: Press a key, esc to cancel"},
      {"-5, 3, false", map->DescribeBindings(0, 3)},
      {"18, 100, false", map->DescribeBindings(18, 6)},
      {"1000, 5, true", map->DescribeRemapPrompt(inputSystem::InputMap::kActionCount - 1)},
      {"-1e300, 1e300, true", map->DescribeRemapPrompt(0)},
      {"4, -3, false", ""},
  };
  for (const Case& c : cases) {
    Eval(std::string("QorGfx.useJoyMessage(text, ") + c.arguments + ")");
    EXPECT_EQ(text->GetText(), c.expected) << c.arguments;
  }
  // Guards the table: the first row compares against this same description, which would show
  // little if it were empty.
  EXPECT_NE(map->DescribeBindings(4, 2), "");
}

// ---- meshes, render targets and named components

TEST_F(QorGfxTest, MeshesAreCompositesInListZero) {
  // loadMesh hands back the owning object and not the graphics part, which is why the part is
  // looked up through the global.
  Eval("mesh = QorGfx.loadMesh('cube')");
  CGraphics* mesh = GraphicsOf("mesh");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetHolderKind(), MESH_HOLDER_STATIC);
  EXPECT_TRUE(InList(DRAW_LIST_MAIN, mesh));
  // The opposite of a sprite, whose part is always found to be in screen space in the filing test.
  EXPECT_FALSE(mesh->IsScreenSpace());
  // An unknown mesh still gives the Composite; its part draws nothing.
  EXPECT_THAT(Eval("return QorGfx.loadMesh('no such mesh') ~= nil"), ElementsAre("true"));
}

// The mesh is loaded under the handle, and the Composite's part draws it.
TEST_F(QorGfxTest, SkinnedMeshes) {
  // The path is handed over as a Lua global, so it needs no quoting inside the snippet.
  SetGlobal("player", (SourceDir() + "/Assets/Models/tolvemar2.x").c_str());
  // The second call names a file that does not exist but uses a handle already registered. It must
  // still show the first mesh, since the handle is looked up and the file does not matter then.
  Eval("figure = QorGfx.loadSkinnedMesh('hero', player) again = QorGfx.loadSkinnedMesh('hero', 'no such file')");
  ASSERT_NE(graphics->Resources().skinnedMeshes.Get("hero"), nullptr);
  for (const char* name : {"figure", "again"}) {
    CGraphics* figure = GraphicsOf(name);
    ASSERT_NE(figure, nullptr) << name;
    EXPECT_EQ(figure->GetHolderKind(), MESH_HOLDER_SKINNED) << name;
    EXPECT_TRUE(InList(DRAW_LIST_MAIN, figure)) << name;
  }
  // Files that hold no mesh load nothing; the Composite is still made.
  for (const char* file : {"'no such file'", "'/dev/zero'", "'Assets'", "nil", "{}"}) {
    // The values are Lua source: a missing file, a device that can be read without end, a folder
    // name, and two values that are not strings. The loader has to give up on each, and the device
    // case would hang a loader that reads to the end.
    EXPECT_THAT(Eval(std::string("return QorGfx.loadSkinnedMesh('bad', ") + file + ") ~= nil"), ElementsAre("true"))
        << file;
    EXPECT_EQ(graphics->Resources().skinnedMeshes.Get("bad"), nullptr) << file;
  }
  // Only "hero" is registered: the repeated handle added no second entry and the failed loads left
  // none.
  EXPECT_EQ(graphics->Resources().skinnedMeshes.Size(), 1u);
}

TEST_F(QorGfxTest, RenderTargetsHaveAUsableSize) {
  // Unlike the sprite functions, this one returns a component name, and the component has no
  // owning object. The size is cut to whole pixels, so 128.9 gives a width of 128.
  const std::vector<std::string> made = Eval("return QorGfx.createRenderTarget('view', 128.9, 64)");
  ASSERT_EQ(made.size(), 1u);
  CGraphics* view = graphics->GraphicsComponents().Get(made[0]);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetOwner(), nullptr);
  EXPECT_TRUE(static_cast<TexHolder*>(view->GetHolder())->renderTarget);
  EXPECT_EQ(view->GetHolder()->name, "view");
  const RenderTarget* target = graphics->Resources().renderTargets.Get("view");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->width, 128.0f);
  EXPECT_EQ(target->height, 64.0f);
  // The second call names no target and must leave the first one's alpha alone.
  Eval("QorGfx.setRenderTargetAlpha('view', 0.25) QorGfx.setRenderTargetAlpha('none', 0.5)");
  EXPECT_FLOAT_EQ(target->alpha, 0.25f);

  // Refused sizes register nothing and make no component.
  const size_t targets = graphics->Resources().renderTargets.Size();
  const size_t components = graphics->GraphicsComponents().Size();
  // Covers zero, negative, NaN, infinite and oversized values and values that are not numbers.
  // With 0.5 the size is positive as written but becomes 0 once it is cut to a whole number.
  for (const char* size : {"0, 64", "64, 0", "-1, 64", "64, -100", "0/0, 64", "64, 1/0", "1e9, 64", "64, 8193",
                           "0.5, 0.5", "'x', 'y'", "nil, nil"}) {
    EXPECT_THAT(Eval(std::string("return QorGfx.createRenderTarget('bad', ") + size + ")"), IsEmpty()) << size;
  }
  EXPECT_EQ(graphics->Resources().renderTargets.Size(), targets);
  EXPECT_EQ(graphics->GraphicsComponents().Size(), components);
  // A second view of a registered target shows that target at its size.
  ASSERT_EQ(Eval("return QorGfx.createRenderTarget('view', 16, 16)").size(), 1u);
  // The pointer is the one found before, so the target was not rebuilt, and the 16 x 16 asked for
  // is ignored.
  EXPECT_EQ(graphics->Resources().renderTargets.Get("view"), target);
  EXPECT_EQ(target->width, 128.0f);
}

TEST_F(QorGfxTest, NamedDrawLists) {
  Eval("QorGfx.createDrawList('mirror', false) QorGfx.createDrawList('mirror', true) QorGfx.createDrawList('')");
  const auto& lists = graphics->DrawLists().GetLists();
  // The three calls together add exactly one list to the built-in ones.
  ASSERT_EQ(lists.size(), static_cast<size_t>(DRAW_LIST_DEFAULT_COUNT) + 1);
  EXPECT_EQ(lists.back().name, "mirror");
  EXPECT_FALSE(lists.back().screenSpace);  // the second call changed nothing
}

// The clones of one game share a counter over all meshes; a clone copies
// the source's storage over the same geometry, sits where the source is, in
// the terrain list, and its copy leaves the mesh registry with it.
TEST_F(QorGfxTest, ClonesShareGeometryAndLeaveWithTheirComponent) {
  auto& meshes = graphics->Resources().meshes;
  // The fixture does not register "sphere" itself, so the manager's own setup must have done it.
  ASSERT_NE(meshes.Get("sphere"), nullptr);
  // Keeping a shared pointer holds the geometry in memory, so its address is still valid to
  // compare with after "sphere" has been unregistered.
  const std::shared_ptr<platform::gfx::Mesh> geometry = meshes.Get("sphere")->mesh;
  ASSERT_NE(geometry, nullptr);
  Eval("sphere = QorGfx.loadMesh('sphere') cube = QorGfx.loadMesh('cube')");
  CGraphics* source = GraphicsOf("sphere");
  // Three different coordinates away from the origin, so a clone that copied none of them, or
  // mixed them up, would be noticed.
  source->SetPosition({1.0f, 2.0f, 3.0f});
  // cloneMeshComponent works on component names, not objects, so the names are put into globals
  // for the snippets below.
  SetGlobal("sphereName", source->GetName().c_str());
  SetGlobal("cubeName", GraphicsOf("cube")->GetName().c_str());

  const std::vector<std::string> first = Eval("return QorGfx.cloneMeshComponent(sphereName)");
  const std::vector<std::string> second = Eval("return QorGfx.cloneMeshComponent(sphereName)");
  const std::vector<std::string> third = Eval("return QorGfx.cloneMeshComponent(cubeName)");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(third.size(), 1u);
  CGraphics* clone = graphics->GraphicsComponents().Get(first[0]);
  ASSERT_NE(clone, nullptr);
  // The first clones of the process (ctest runs each test in a process of
  // its own): "spherec0", "spherec1", then the cube's "cubec2".
  const std::string cloneMesh = clone->GetHolder()->name;
  EXPECT_EQ(cloneMesh, "spherec0");
  EXPECT_EQ(graphics->GraphicsComponents().Get(second[0])->GetHolder()->name, "spherec1");
  EXPECT_EQ(graphics->GraphicsComponents().Get(third[0])->GetHolder()->name, "cubec2");
  mathexpect::ExpectNear(platform::math::Vec3(1.0f, 2.0f, 3.0f), clone->GetPosition());
  EXPECT_TRUE(InList(DRAW_LIST_TERRAIN, clone));
  EXPECT_TRUE(clone->IsHomeLayer3());
  EXPECT_TRUE(meshes.Get(cloneMesh)->shared);

  // The source and its mesh go; the clone keeps the geometry.
  Eval("QorGfx.destroySprite(sphere)");
  // Frees the source component before its mesh entry is removed. From here on the pointer source
  // is dangling and must not be used.
  Flush();
  meshes.Unregister("sphere");
  ASSERT_NE(meshes.Get(cloneMesh), nullptr);
  EXPECT_EQ(meshes.Get(cloneMesh)->mesh, geometry);
  // The clone's holder must resolve to the clone's own registry entry, with no path back to the
  // removed "sphere".
  EXPECT_EQ(clone->GetHolder()->GetStorage(graphics->Resources()), meshes.Get(cloneMesh));

  // A clone's copy goes with its component, so cloning again and again does
  // not grow the registry.
  EXPECT_THAT(Eval("return QorGfx.destroyComponent('" + first[0] + "')"), ElementsAre("nil"));
  Flush();
  // Looks the entry up by the copied name, because Flush has freed the clone and its holder can no
  // longer be asked.
  EXPECT_EQ(meshes.Get(cloneMesh), nullptr);
  // Counted after the first clone has gone. The second and third clones are still alive and belong
  // to this number.
  const size_t registered = meshes.Size();
  // The destroyed clones wait for one Flush after the loop, so their release is checked in bulk
  // and not one at a time.
  Eval("for i = 1, 50 do QorGfx.destroyComponent(QorGfx.cloneMeshComponent(cubeName)) end");
  Flush();
  EXPECT_EQ(meshes.Size(), registered);

  // Nothing to clone: no values.
  Eval("s = QorGfx.createSprite('star1', 'default', 0, 0)");
  // A sprite is a live graphics component, but its holder has a texture and no mesh to copy.
  SetGlobal("spriteName", GraphicsOf("s")->GetName().c_str());
  EXPECT_THAT(Eval("return QorGfx.cloneMeshComponent(spriteName)"), IsEmpty());
  EXPECT_THAT(Eval("return QorGfx.cloneMeshComponent('no such component')"), IsEmpty());
  // This component has a mesh holder, but the mesh it names is not registered, so there is no
  // storage to copy either.
  Eval("lost = QorGfx.loadMesh('no such mesh')");
  SetGlobal("lostName", GraphicsOf("lost")->GetName().c_str());
  EXPECT_THAT(Eval("return QorGfx.cloneMeshComponent(lostName)"), IsEmpty());
}

TEST_F(QorGfxTest, ComponentsByName) {
  Eval("mesh = QorGfx.loadMesh('cube')");
  CGraphics* mesh = GraphicsOf("mesh");
  // The functions in this test take the component's name. Handing over the Lua object is one of
  // the refused cases further down.
  SetGlobal("name", mesh->GetName().c_str());
  Eval("QorGfx.setComponentPosition(name, 1, 2, 3) QorGfx.setComponentScale(name, 4, 5, 6) "
       "QorGfx.setComponentOrientation(name, 0, 0, 1)");
  mathexpect::ExpectNear(platform::math::Vec3(1.0f, 2.0f, 3.0f), mesh->GetPosition());
  mathexpect::ExpectNear(platform::math::Vec3(4.0f, 5.0f, 6.0f), mesh->GetScale());
  mathexpect::ExpectNear(platform::math::Vec3(0.0f, 0.0f, 1.0f), mesh->GetOrientation());
  // The orientation is kept apart from the rotation matrix, so setting one must leave the other at
  // identity.
  EXPECT_EQ(mesh->GetRotation(), platform::math::Mat4::Identity());

  // The alpha whitens the tint.
  mesh->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  // The starting tint is pure red, so (1, 0, 0, 1) turning into (1, 1, 1, 0.5) shows that the
  // colour is replaced and not just the alpha.
  Eval("QorGfx.setComponentAlpha(name, 0.5)");
  EXPECT_EQ(mesh->GetColor(), platform::math::Vec4(1.0f, 1.0f, 1.0f, 0.5f));
  EXPECT_THAT(Eval("return QorGfx.getComponentAlpha(name)"), ElementsAre("0.5"));

  Eval("QorGfx.showComponent(name, false)");
  EXPECT_FALSE(mesh->IsVisible());
  Eval("QorGfx.showComponent(name, true) QorGfx.setComponentZBufferHack(name, true)");
  EXPECT_TRUE(mesh->IsVisible());
  EXPECT_TRUE(mesh->GetZBufferHack());

  // Exactly one index is expected each time: the component moves to the fading list and back to
  // the main list, and is never in both.
  Eval("QorGfx.setComponentFading(name, true)");
  EXPECT_THAT(mesh->GetDrawListIndices(), ElementsAre(DRAW_LIST_FADING));
  Eval("QorGfx.setComponentFading(name, false)");
  EXPECT_THAT(mesh->GetDrawListIndices(), ElementsAre(DRAW_LIST_MAIN));

  // Unknown names do nothing and give nothing.
  for (const char* call : {"setComponentPosition('none', 9, 9, 9)", "getComponentAlpha('none')",
                           "showComponent(nil, false)", "setComponentFading({}, true)", "setComponentAlpha(mesh, 0)"}) {
    // The last call passes the object where a name belongs. The position and alpha checks after
    // the loop confirm that none of these calls reached the mesh.
    EXPECT_THAT(Eval(std::string("return QorGfx.") + call), IsEmpty()) << call;
  }
  mathexpect::ExpectNear(platform::math::Vec3(1.0f, 2.0f, 3.0f), mesh->GetPosition());
  EXPECT_EQ(mesh->GetColor().a, 0.5f);

  // Here nil is a returned value, unlike the empty results above. Lua fits the first call to one
  // value because another follows it, so only the second call shows how many values are really
  // given back.
  EXPECT_THAT(Eval("return QorGfx.destroyComponent(name), QorGfx.destroyComponent('none')"), ElementsAre("nil", "nil"));
  // The registry forgets the component at the request, while the memory stays until Flush. The
  // name can still be read through the old pointer here, but not after the next line.
  EXPECT_EQ(graphics->GraphicsComponents().Get(mesh->GetName()), nullptr);
  Flush();
  EXPECT_EQ(GraphicsOf("mesh"), nullptr);
}

// getComponentPosition takes the bare graphics component, and only a live one.
TEST_F(QorGfxTest, ComponentPositionNeedsALiveGraphicsComponent) {
  Eval("mesh = QorGfx.loadMesh('cube') text = QorGfx.createText('mono', 'x', 1, 1)");
  CGraphics* mesh = GraphicsOf("mesh");
  mesh->SetPosition({1.5f, -2.0f, 3.0f});
  // Puts the part itself into Lua, while the global "mesh" holds the object that owns it. Only the
  // part is accepted, as the refused values below show.
  SetGlobalComponent("bare", mesh);
  SetGlobalComponent("bareText", TextOf("text"));
  SetGlobal("name", mesh->GetName().c_str());
  EXPECT_THAT(Eval("return QorGfx.getComponentPosition(bare)"), ElementsAre("1.5", "-2", "3"));
  for (const char* value : {"mesh", "bareText", "name", "nil", "1", "{}"}) {
    EXPECT_THAT(Eval(std::string("return QorGfx.getComponentPosition(") + value + ")"), IsEmpty()) << value;
  }
  // Destroyed through its name while the global "bare" still refers to it, so the two checks that
  // follow meet the same Lua value first as marked and then as freed.
  Eval("QorGfx.destroyComponent(name)");
  EXPECT_THAT(Eval("return QorGfx.getComponentPosition(bare)"), IsEmpty());
  Flush();
  // The memory is gone by now, so the function has to recognise this without reading through the
  // old pointer.
  EXPECT_THAT(Eval("return QorGfx.getComponentPosition(bare)"), IsEmpty());
}

// ---- camera

TEST_F(QorGfxTest, CameraFlightsCutsAndFollowing) {
  Camera& camera = graphics->GetCamera();
  // Adding nodes is enough to put the camera into Cut mode.
  Eval("QorGfx.addCameraNode(0, 10, -20, 0, 0, 0, 2) QorGfx.addCameraNode(5, 10, -20, 0, 0, 0, 1)");
  EXPECT_EQ(camera.GetMode(), CameraMode::Cut);
  EXPECT_EQ(camera.GetNodeCount(), 2u);
  // The arguments are the eye and the point looked at. The view vector is their difference: (1, 2,
  // 13) minus (1, 2, 3) is (0, 0, 10), so its length is kept and not normalised.
  Eval("QorGfx.cutCamera(1, 2, 3, 1, 2, 13)");
  EXPECT_TRUE(camera.IsHolding());
  EXPECT_THAT(Eval("return QorGfx.getViewVector()"), ElementsAre("0", "0", "10"));
  EXPECT_THAT(Eval("return QorGfx.isDebugCameraActive()"), ElementsAre("false"));
  Eval("QorGfx.clearCamera()");
  EXPECT_EQ(camera.GetMode(), CameraMode::Normal);
  EXPECT_EQ(camera.GetNodeCount(), 0u);

  // The first number after the object becomes the zoom, which getCameraZoom then reports as 30.
  Eval("mesh = QorGfx.loadMesh('cube') QorGfx.lockCameraOnComponent(mesh, 30, 0, -1, 1)");
  EXPECT_TRUE(camera.IsLocked());
  EXPECT_THAT(Eval("return QorGfx.getCameraZoom()"), ElementsAre("30"));
  // The node list was empty after clearCamera, so the one node counted here comes from
  // restoreCamera.
  Eval("QorGfx.restoreCamera()");
  EXPECT_EQ(camera.GetNodeCount(), 1u);
  Eval("QorGfx.clearCamera() QorGfx.cameraUnlock()");
  EXPECT_FALSE(camera.IsLocked());

  Eval("QorGfx.setCameraZoom(12) QorGfx.zoom(20, 1, 0)");
  // Lets half a second pass after the zoom call; the zoom reported is still the 12 that was set
  // directly.
  camera.Update(0.5f);
  EXPECT_THAT(Eval("return QorGfx.getCameraZoom()"), ElementsAre("12"));
  Eval("QorGfx.setCameraPause(true)");
  EXPECT_EQ(camera.GetMode(), CameraMode::Paused);
  Eval("QorGfx.setCameraPause(false)");
  EXPECT_EQ(camera.GetMode(), CameraMode::Normal);
  Eval("QorGfx.setCameraRoll(0.5) QorGfx.setCameraShake(1, 2)");
  // With a roll and a shake set, the two forms of the view matrix must differ.
  EXPECT_NE(camera.GetView(true), camera.GetView(false));
}

// The point under the screen's centre on a plane; at the eye's height the eye.
TEST_F(QorGfxTest, UnprojectMeetsTheHorizontalPlane) {
  // The eye is at height 10 and looks at the origin, so the ray through the screen's centre runs
  // along (0, -10, 10).
  Eval("QorGfx.cutCamera(0, 10, -10, 0, 0, 0)");
  // The pixel 320, 240 is the middle of the device's 640 x 480. The plane at height 10 passes
  // through the eye itself, so the ray meets it at its start.
  const std::vector<std::string> eye = Eval("return QorGfx.unproject(320, 240, 0.5, 10)");
  EXPECT_THAT(eye, ElementsAre("0", "10", "-10"));
  // At height 0 the ray has covered its whole length and arrives at the origin. Only x and z get a
  // tolerance; y has to be exactly the height that was passed in.
  const std::vector<std::string> ground = Eval("local x, y, z = QorGfx.unproject(320, 240, 0.5, 0) "
                                               "return math.abs(x) < 1e-3, y, math.abs(z) < 1e-3");
  EXPECT_THAT(ground, ElementsAre("true", "0", "true"));
}

// The credits: a cut to their view, and the preset "vobi1" flying across it.
TEST_F(QorGfxTest, CreditsParticles) {
  // The camera is cut even when there is no emitter to make, so the checks that follow hold after
  // a nil result too.
  EXPECT_THAT(Eval("return QorGfx.makeCreditsParticles()"), ElementsAre("nil"));  // no preset
  Camera& camera = graphics->GetCamera();
  EXPECT_EQ(camera.GetMode(), CameraMode::Cut);
  EXPECT_TRUE(camera.IsHolding());
  mathexpect::ExpectNear(platform::math::Vec3(-40.0f, 18.0f, -30.0f), camera.GetActiveCamera().GetEyePt());

  const float life[2] = {1.0f, 0.0f};
  auto preset = std::make_unique<CParticleEmitterArgList>(nullptr, 0, life, 0, 10, 1.0f, nullptr, 0, 0, "particle", "");
  // The registry takes over the preset, and 0 means it was accepted. The emitter made below is
  // built from it.
  ASSERT_EQ(graphics->EmitterPresets().Presets().RegisterObject(std::move(preset), "vobi1"), 0);
  Eval("credits = QorGfx.makeCreditsParticles()");
  // The global holds the emitter itself, so it is cast directly instead of being looked up as a
  // part of an object.
  auto* credits = dynamic_cast<CParticleEmitter*>(Global("credits"));
  ASSERT_NE(credits, nullptr);
  mathexpect::ExpectNear(platform::math::Vec3(0.0f, 20.0f, 0.0f), credits->position);
  // The view vector is (40, 0, 40): the path runs across it.
  ASSERT_EQ(credits->params.navNodes.size(), 3u);
  mathexpect::ExpectNear(platform::math::Vec3(0.0f), credits->params.navNodes[0]);
  // Swapping x and z of the view vector and negating one gives (-40, 0, 40), at a right angle
  // since -1600 + 1600 is 0. The nodes lie at 0, 1 and 2 times this step, and the emitter's own
  // position is not added in.
  mathexpect::ExpectNear(platform::math::Vec3(-40.0f, 0.0f, 40.0f), credits->params.navNodes[1]);
  mathexpect::ExpectNear(platform::math::Vec3(-80.0f, 0.0f, 80.0f), credits->params.navNodes[2]);
  EXPECT_FLOAT_EQ(credits->emitterLife, 1000000.0f);
  EXPECT_EQ(credits->age, 0.0f);
  EXPECT_EQ(credits->params.color, platform::math::Vec4(0.0f, 0.0f, 0.0f, 1.0f));  // hues of its own
  EXPECT_FLOAT_EQ(credits->params.spawnRegionW, 25.0f);
}

// ---- screen

TEST_F(QorGfxTest, ScreenEffectsAndSettings) {
  // The first argument is the time and the other three are the colour, to which an alpha of 1 is
  // added.
  Eval("QorGfx.fadeOut(2, 1, 0.5, 0)");
  EXPECT_TRUE(graphics->GetFade().active);
  EXPECT_EQ(graphics->GetFade().color, platform::math::Vec4(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_THAT(Eval("return QorGfx.getFadeState()"), ElementsAre("true"));
  Eval("QorGfx.fadeIn(0.3)");
  EXPECT_TRUE(graphics->GetFade().fadeIn);
  EXPECT_FLOAT_EQ(graphics->GetFade().duration, 0.3f);

  // The values all differ from one another, so two swapped settings would show. The unknown
  // palette name must leave no colour scheme selected.
  Eval("QorGfx.setTerrainAlpha(0.5) QorGfx.setParticleZ(false) QorGfx.setTexRatio(true, 0.75, 0.25) "
       "QorGfx.setParticleOpacity(0.2) QorGfx.setColorScheme('no such palette')");
  EXPECT_FLOAT_EQ(graphics->terrainAlpha, 0.5f);
  EXPECT_FALSE(graphics->particleDepthTest);
  EXPECT_TRUE(graphics->texRatioSwitch);
  EXPECT_FLOAT_EQ(graphics->frameRatio, 0.75f);
  EXPECT_FLOAT_EQ(graphics->texRatio, 0.25f);
  EXPECT_FLOAT_EQ(graphics->GetParticleOpacity(), 0.2f);
  EXPECT_EQ(graphics->GetColorScheme(), nullptr);
  // Without the "glow" effect the motion blur does not change.
  Eval("QorGfx.setMotionBlur(0.5)");
  EXPECT_EQ(graphics->GetMotionBlurTarget(), 0.0f);

  // The inverted look: nothing without the "glow" chain, then its fade.
  Eval("QorGfx.setInvert(true, 2)");
  // The chain is registered only after the first setInvert call, so the check that it is not
  // inverted also shows that the earlier request was dropped and not kept for later.
  ASSERT_EQ(graphics->PostProcessChains().RegisterObject(std::make_unique<PostProcessChain>(PostProcessChainDesc{}),
                                                         kGlowChain),
            0);
  // A reference into the chain the registry owns, so the later calls are seen through it without
  // another lookup.
  const InvertTransition& invert = graphics->PostProcessChains().Get(kGlowChain)->Invert();
  EXPECT_FALSE(invert.IsInverted());
  Eval("QorGfx.setInvert(true, 2)");
  EXPECT_TRUE(invert.IsInverted());
  EXPECT_FLOAT_EQ(invert.Duration(), 2.0f);
  Eval("QorGfx.setInvert(false)");
  EXPECT_FALSE(invert.IsInverted());

  // With a second argument of 0 the grid stays idle. With 8.9 it is building at once and already
  // has its first tile, before any Update has run.
  Eval("QorGfx.doHexGrid(0.1, 0)");
  EXPECT_EQ(graphics->GetHexGrid().GetState(), HexGrid::State::Idle);
  Eval("QorGfx.doHexGrid(0.1, 8.9)");
  EXPECT_EQ(graphics->GetHexGrid().GetState(), HexGrid::State::Building);
  EXPECT_EQ(graphics->GetHexGrid().GetTiles().size(), 1u);
  Eval("QorGfx.clearHexGrid(0.2)");
  EXPECT_EQ(graphics->GetHexGrid().GetState(), HexGrid::State::Clearing);
}

// Without the window framework the list holds the device's size only.
TEST_F(QorGfxTest, DisplayModesWithoutAWindow) {
  // The list has a single entry, so index 0 is the only valid one. The index 1000 gives the same
  // size because it is clamped to the last entry.
  EXPECT_THAT(Eval("return QorGfx.getAdapterMode(0)"), ElementsAre("640", "480"));
  EXPECT_THAT(Eval("return QorGfx.getNumAdapterModes()"), ElementsAre("1"));
  EXPECT_THAT(Eval("return QorGfx.getAdapterMode(1000)"), ElementsAre("640", "480"));
  // With no window to resize, a mode switch returns nothing.
  EXPECT_THAT(Eval("return QorGfx.setAdapterMode(800, 600, false)"), IsEmpty());
}

// With the window framework on the offscreen driver, which lists no display
// modes: the list holds the window's size, and mode switches reach the
// device as lost and reset.
class QorGfxWindowTest : public ScriptTest {
 protected:
  // Writes each device callback down as text, so a test can compare the whole sequence and its
  // sizes in one step.
  struct Resets : platform::app::AppCallbacks {
    int OnDeviceReset(platform::gfx::Device&, int w, int h) override {
      events.push_back("reset " + std::to_string(w) + "x" + std::to_string(h));
      return 0;
    }
    void OnDeviceLost() override { events.push_back("lost"); }
    std::vector<std::string> events;
  };
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_EQ(app.Create(platform::app::AppSettings{}, &resets), platform::app::CreateStatus::Ok);
    // Drivers other than offscreen may report real display modes, which would break the fixed
    // sizes expected below. Skipping here also keeps the test body from running.
    if (app.VideoDriver() != "offscreen") GTEST_SKIP() << "a display with modes of its own";
    // Drops the callbacks caused by creating the window, so the first switch in a test starts from
    // an empty record.
    resets.events.clear();
  }
  // Runs after a skipped setup as well, so the window is shut down on that path too.
  void TearDown() override {
    app.Shutdown();
    ScriptTest::TearDown();
  }
  // Declared before the application, so it is destroyed after it and the callback pointer given to
  // Create stays valid for the application's whole life.
  Resets resets;
  platform::app::App app;
};

TEST_F(QorGfxWindowTest, ModesAndSwitches) {
  EXPECT_THAT(Eval("return QorGfx.getNumAdapterModes()"), ElementsAre("1"));
  EXPECT_THAT(Eval("return QorGfx.getAdapterMode(0)"), ElementsAre("640", "480"));
  // 0 and 0 change nothing.
  Eval("QorGfx.setAdapterMode(0, 0, true) QorGfx.setAdapterMode(0, 0, false)");
  EXPECT_THAT(resets.events, IsEmpty());
  EXPECT_TRUE(app.IsWindowed());
  // The width is cut to 800. The device is lost first and then reset at the new size, in that
  // order.
  Eval("QorGfx.setAdapterMode(800.7, 600, false)");
  EXPECT_THAT(resets.events, ElementsAre("lost", "reset 800x600"));
  EXPECT_THAT(Eval("return QorGfx.getResolution()"), ElementsAre("800", "600"));
  // The list follows the window: still one entry, but now 800 x 600, which the index 1000 is
  // clamped to. The last call in the return keeps both of its values, which makes three results in
  // all.
  EXPECT_THAT(Eval("return QorGfx.getNumAdapterModes(), QorGfx.getAdapterMode(1000)"), ElementsAre("1", "800", "600"));
  // A size that is not positive keeps the windowed size used last.
  resets.events.clear();
  // Unlike the pair 0 and 0, these values do trigger a switch, so the device goes through lost and
  // reset although the size stays the same.
  Eval("QorGfx.setAdapterMode(-5, 0, false)");
  EXPECT_THAT(resets.events, ElementsAre("lost", "reset 800x600"));
}

// ---- everything at once

// Every name with garbage arguments: no crash and no Lua error, and none of
// the 80 names missing.
TEST_F(QorGfxTest, GarbageArgumentsNeverCrash) {
  Eval("mesh = QorGfx.loadMesh('cube')");
  // Puts a live graphics part into Lua as well, so the script has a bare component within reach
  // besides the object in "mesh".
  SetGlobalComponent("bareGraphics", GraphicsOf("mesh"));
  ASSERT_NE(Start("QorGfxGarbage"), nullptr);
  const std::vector<std::string> lines = TakeLines();
  ASSERT_FALSE(lines.empty());
  const std::string& summary = lines.back();
  // The script's last line is its summary, compared as a whole, so a function missing from the
  // table or added to it fails the test just as an error does. All printed lines are shown on
  // failure.
  EXPECT_EQ(summary, "QorGfx garbage: 80 names, 0 errors, 0 missing, 0 extra") << ::testing::PrintToString(lines);
  // About half a second of frames (30 times 0.016), so a bad value that a call merely stored still
  // gets used by the script host and the graphics manager.
  for (int i = 0; i < 30; ++i) {
    Frame(0.016f);
    graphics->Update(0.016f);
  }
}


// ---- the beat-marker overlay

class QorGfxOverlayTest : public QorGfxTest {
 protected:
  // A Composite with a mesh component, held by the Lua global of that name.
  CGraphics* MakeMeshObject(const char* global) {
    Eval(std::string(global) + " = QorGfx.loadMesh('cube')");
    return GraphicsOf(global);
  }
};

TEST_F(QorGfxOverlayTest, AddReticuleMarksAnObjectOnceAndAtMostFourObjects) {
  TrendWhore* overlay = graphics->GetTrendWhore();
  ASSERT_NE(overlay, nullptr);
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_NE(MakeMeshObject(name), nullptr);
  // The fifth object's name is kept because the overlay is asked by name whether it has a marker
  // for it.
  const std::string fifth = MakeMeshObject("e")->GetName();
  // A live reference, so the counts below follow each addReticule call without fetching the frame
  // again.
  const TrendFrame& front = *overlay->GetFrame(TrendWhore::kFrontFrame);
  EXPECT_THAT(Eval("QorGfx.addReticule(a) QorGfx.addReticule(a)"), IsEmpty());
  ASSERT_EQ(front.lineMarkers.size(), 1u);
  const TrendRecord& reticule = front.lineMarkers.front();
  EXPECT_EQ(reticule.kind, kTrendKindSquare);
  EXPECT_EQ(reticule.phaseLength, 1.0f);
  EXPECT_EQ(reticule.size, 1.0f);
  EXPECT_EQ(reticule.color, platform::math::Vec4(1.0f));
  // With one marker in place, b, c and d fill the frame to four. The call for e is turned away
  // without an error.
  EXPECT_THAT(Eval("for _, o in ipairs({b, c, d, e}) do QorGfx.addReticule(o) end"), IsEmpty());
  EXPECT_EQ(front.MarkerCount(), 4u);
  EXPECT_FALSE(overlay->HasTrend(fifth));
  // The current frame is still "_front" after all the additions.
  EXPECT_EQ(overlay->CurrentFrameName(), "_front");
}

TEST_F(QorGfxOverlayTest, AddReticuleWithoutAGraphicsObjectDoesNothing) {
  // A live object without a graphics part, so there is nothing a marker could follow.
  SetGlobalComponent("bare", ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
  ASSERT_NE(MakeMeshObject("gone"), nullptr);
  Eval("QorGfx.destroySprite(gone)");
  Flush();
  // Covers no argument, nil, the object without a part, an object already freed, a number and a
  // string, all in one snippet; an error in one of them would keep the rest from running.
  EXPECT_THAT(Eval("QorGfx.addReticule() QorGfx.addReticule(nil) QorGfx.addReticule(bare) "
                   "QorGfx.addReticule(gone) QorGfx.addReticule(12) QorGfx.addReticule('x')"),
              IsEmpty());
  EXPECT_EQ(graphics->GetTrendWhore()->GetFrame(TrendWhore::kFrontFrame)->MarkerCount(), 0u);
}

TEST_F(QorGfxOverlayTest, SetTrendWhoreAndItsGating) {
  TrendWhore* overlay = graphics->GetTrendWhore();
  EXPECT_THAT(Eval("QorGfx.setTrendWhore(true) QorGfx.setTrendWhoreGating(true)"), IsEmpty());
  // The manager stores the opposite of what the script passes: true switches the markers on, so
  // the "off" flag is false.
  EXPECT_FALSE(graphics->AreBackgroundMarkersOff());
  EXPECT_TRUE(overlay->IsGating());
  // After an update of just over a second, the "_back" frame has five markers, which gives the
  // switch-off below something to act on.
  graphics->Update(1.01f);
  EXPECT_EQ(overlay->GetFrame("_back")->MarkerCount(), 5u);
  // Gating called with no argument is switched off, since a missing value reads as false.
  EXPECT_THAT(Eval("QorGfx.setTrendWhore(false) QorGfx.setTrendWhoreGating()"), IsEmpty());
  EXPECT_TRUE(graphics->AreBackgroundMarkersOff());
  EXPECT_FALSE(overlay->IsGating());
  // Switching off does not remove the markers at once: they stay in the frame and are set to
  // leaving.
  for (const TrendRecord& marker : overlay->GetFrame("_back")->lineMarkers) EXPECT_EQ(marker.state, TREND_LEAVING);
}

}  // namespace
}  // namespace qortest
