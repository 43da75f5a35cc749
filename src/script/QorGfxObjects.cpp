#include "Factory/ComponentManager.h"
#include "core/StringConversions.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/TrendWhore.h"
#include "input/InputManager.h"
#include "input/InputMap.h"
#include "script/Bindings.h"
#include "script/CompositeParts.h"
#include "script/PlayerInput.h"
#include "script/QorGfxModule.h"
#include "script/ScriptModules.h"

#include <algorithm>
#include <memory>

// QorGfx, the objects: sprites and texts made as Composites, meshes and
// render targets, and graphics components addressed by their registry names.
// A sprite or text argument is a Composite the script holds; nil, a
// destroyed Composite or one without the needed part does nothing.
namespace {

using platform::math::Vec3;
using platform::math::Vec4;
using script::Graphics;
using qorgfx::PartOf;
using script::WhileGraphicsRuns;

constexpr const char* kDefaultEffect = "default";
constexpr uint32_t kNoCulling = 1;
constexpr const char* kCursorHandle = "cursor";
constexpr const char* kDefaultListName = "default";

// ---- what scripts pass

CGraphics* SpriteArg(lua_State* L, int index) { return PartOf<CGraphics>(L, index, CT_GRAPHICS); }
CText* TextArg(lua_State* L, int index) { return PartOf<CText>(L, index, CT_TEXT); }

// The graphics component registered under the name; null for an unknown name.
CGraphics* NamedArg(lua_State* L, int index) {
  return Graphics()->GraphicsComponents().Get(script::ArgString(L, index));
}

// A screen position: (x, y, 0) pixels.
Vec3 ArgScreenPoint(lua_State* L, int index) { return {script::ArgFloat(L, index), script::ArgFloat(L, index + 1), 0.0f}; }

// ---- making objects

CGraphicsArgList GraphicsRecord(const std::string& handle, uint32_t kind, int32_t drawList,
                                const std::string& drawListName = {}) {
  return CGraphicsArgList(nullptr, 0, handle, kind, drawList, kNoCulling, kDefaultEffect, drawListName);
}

// A graphics component made from the record as the Composite's part; null
// when either could not be made.
CGraphics* AddGraphics(Composite* composite, CGraphicsArgList& record) {
  return composite ? dynamic_cast<CGraphics*>(script::AddPart(*composite, record)) : nullptr;
}

// The Composite of one graphics component at the position; the Composite
// also when its component could not be made.
int PushGraphicsObject(lua_State* L, CGraphicsArgList record, const Vec3& position) {
  Composite* composite = script::MakeComposite();
  if (CGraphics* graphics = AddGraphics(composite, record)) graphics->SetPosition(position);
  script::PushComponent(L, composite);
  return 1;
}

// ---- sprites

// "cursor" goes to the cursor slot; "default" as the list name means none.
int CreateSprite(lua_State* L) {
  const std::string handle = script::ArgString(L, 1);
  const std::string listName = script::ArgString(L, 2);
  const int32_t drawList = handle == kCursorHandle ? DRAW_LIST_CURSOR : DRAW_LIST_SPRITES;
  return PushGraphicsObject(L, GraphicsRecord(handle, GRAPHICS_TEXTURE, drawList, listName == kDefaultListName ? "" : listName),
                            ArgScreenPoint(L, 3));
}

// The second string has no effect, and even "cursor" goes to the sprite layer.
int CreateAnimatedSprite(lua_State* L) {
  return PushGraphicsObject(L, GraphicsRecord(script::ArgString(L, 1), GRAPHICS_TEXTURE, DRAW_LIST_SPRITES),
                            ArgScreenPoint(L, 3));
}

void ShowOrHide(CGraphics* component, bool shown) {
  if (!component) return;
  if (shown) {
    component->Show();
  } else {
    component->Hide();
  }
}

// Also setSpriteVisible: the visible flag is what showing and hiding set.
int ShowSprite(lua_State* L) {
  ShowOrHide(SpriteArg(L, 1), script::ArgBool(L, 2));
  return 0;
}

int SetSpritePos(lua_State* L) {
  if (CGraphics* sprite = SpriteArg(L, 1)) sprite->SetPosition(ArgScreenPoint(L, 2));
  return 0;
}

int SetSpriteScale(lua_State* L) {
  if (CGraphics* sprite = SpriteArg(L, 1)) {
    sprite->SetSpriteScale(script::ArgFloat(L, 2), script::ArgFloat(L, 3), script::ArgInt(L, 4));
  }
  return 0;
}

int SetSpriteTint(lua_State* L) {
  if (CGraphics* sprite = SpriteArg(L, 1)) {
    sprite->SetColor({script::ArgFloat(L, 2), script::ArgFloat(L, 3), script::ArgFloat(L, 4), script::ArgFloat(L, 5)});
  }
  return 0;
}

// The sprite's texture holder; null for other holders.
TexHolder* SpriteTexture(lua_State* L, int index) {
  CGraphics* sprite = SpriteArg(L, index);
  return sprite && sprite->GetHolderKind() == MESH_HOLDER_TEXTURE ? static_cast<TexHolder*>(sprite->GetHolder())
                                                                   : nullptr;
}

int PlaySpriteAnimation(lua_State* L) {
  if (TexHolder* texture = SpriteTexture(L, 1)) {
    texture->frameClock = 0.0f;
    texture->currentFrame = 0;
    texture->stopped = false;
  }
  return 0;
}

// Only the name changes; the drawing keeps the frame inside what the new
// texture has.
int ChangeSprite(lua_State* L) {
  if (TexHolder* texture = SpriteTexture(L, 1)) texture->name = script::ArgString(L, 2);
  return 0;
}

// The texture registry has no loader, so this always fails and changes
// nothing. The file name comes first here.
int CacheSprite(lua_State* L) {
  Graphics()->Resources().textures.Load(script::ArgString(L, 1), script::ArgString(L, 2), LoadParam::Make<int>(0));
  return 0;
}

int HideSprites(lua_State* L) {
  Graphics()->hideSprites = script::ArgBool(L, 1);
  return 0;
}

// ---- texts

int CreateText(lua_State* L) {
  Composite* composite = script::MakeComposite();
  CTextArgList record(nullptr, 0, "", script::ArgString(L, 2), ArgScreenPoint(L, 3), 0xFFFFFFFFu,
                      script::ArgString(L, 1));
  if (composite) script::AddPart(*composite, record);
  script::PushComponent(L, composite);
  return 1;
}

int SetTextPos(lua_State* L) {
  if (CText* text = TextArg(L, 1)) text->SetPosition(ArgScreenPoint(L, 2));
  return 0;
}

int SetTextMessage(lua_State* L) {
  if (CText* text = TextArg(L, 1)) Graphics()->SetText(text->GetName(), script::ArgString(L, 2));
  return 0;
}

// Also setTextTint. The alpha stays.
int SetTextColor(lua_State* L) {
  if (CText* text = TextArg(L, 1)) {
    const float alpha = text->GetColor().a;
    text->SetColor({script::ArgFloat(L, 2), script::ArgFloat(L, 3), script::ArgFloat(L, 4), alpha});
  }
  return 0;
}

int SetTextAlpha(lua_State* L) {
  if (CText* text = TextArg(L, 1)) {
    Vec4 color = text->GetColor();
    color.a = script::ArgFloat(L, 2);
    text->SetColor(color);
  }
  return 0;
}

// An anchor outside 0 to 5 leaves the text where its position puts it.
int SetTextScale(lua_State* L) {
  if (CText* text = TextArg(L, 1)) {
    const auto anchor = static_cast<uint32_t>(script::ArgInt(L, 4));
    text->SetScale(script::ArgFloat(L, 2), script::ArgFloat(L, 3), anchor, 0.0f, 0.0f);
  }
  return 0;
}

int SetTextBounds(lua_State* L) {
  if (CText* text = TextArg(L, 1)) text->SetBounds(script::ArgInt(L, 2), script::ArgInt(L, 3));
  return 0;
}

int SetTextTypewriter(lua_State* L) {
  CText* text = TextArg(L, 1);
  if (!text) return 0;
  if (script::ArgBool(L, 2)) {
    text->SetTypewriter(CText::kTypewriterStep);
  } else {
    text->ShowAll();
  }
  return 0;
}

int CaretZero(lua_State* L) {
  if (CText* text = TextArg(L, 1)) text->SetTypewriter(CText::kTypewriterStep);
  return 0;
}

int SetDropShadow(lua_State* L) {
  if (CText* text = TextArg(L, 1)) text->SetDropShadow(true);
  return 0;
}

// The two flags after the seconds have no effect.
int FocusAppear(lua_State* L) {
  if (CText* text = TextArg(L, 1)) text->FocusAppear(script::ArgFloat(L, 2));
  return 0;
}

int IsFocusDoneYet(lua_State* L) {
  CText* text = TextArg(L, 1);
  if (!text) return 0;
  script::PushBool(L, text->IsFocusDone());
  return 1;
}

// The player's bindings of count actions from first (both kept inside the
// action table), or with the flag the prompt to remap the first.
int UseJoyMessage(lua_State* L) {
  CText* text = TextArg(L, 1);
  inputSystem::InputMap* map = script::PlayerInputMap(L);
  if (!text || !map) return 0;
  const int32_t first = std::clamp(script::ArgInt(L, 2), 0, inputSystem::InputMap::kActionCount - 1);
  const int32_t count = std::clamp(script::ArgInt(L, 3), 0, inputSystem::InputMap::kActionCount - first);
  const std::string message = script::ArgBool(L, 4) ? map->DescribeRemapPrompt(first) : map->DescribeBindings(first, count);
  Graphics()->SetText(text->GetName(), message);
  return 0;
}

// The string with the characters typed since the last call, cut to the
// maximum length (below 0: nothing left). Calling it keeps the capture on.
int TextUpdate(lua_State* L) {
  std::string text = script::ArgString(L, 1);
  if (inputSystem::InputManager* input = inputSystem::InputManager::GetInstance()) input->ApplyTypedText(text);
  const int32_t maxLength = std::max(script::ArgInt(L, 2), 0);
  if (text.size() > static_cast<size_t>(maxLength)) text.resize(static_cast<size_t>(maxLength));
  script::PushString(L, text);
  return 1;
}

// ---- meshes and render targets

int LoadMesh(lua_State* L) {
  return PushGraphicsObject(L, GraphicsRecord(script::ArgString(L, 1), GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN), Vec3(0.0f));
}

// The handle first, then the file; a handle already loaded keeps its mesh.
int LoadSkinnedMesh(lua_State* L) {
  const std::string handle = script::ArgString(L, 1);
  Graphics()->Resources().skinnedMeshes.Load(script::ArgString(L, 2), handle);
  return PushGraphicsObject(L, GraphicsRecord(handle, GRAPHICS_SKINNED_MESH, DRAW_LIST_MAIN), Vec3(0.0f));
}

// The size, truncated to whole pixels, must make a texture (1 to
// kMaxRenderTargetSize a side); otherwise nothing is made or registered. A
// handle already registered keeps its target, and the new component shows it.
int CreateRenderTarget(lua_State* L) {
  const std::string handle = script::ArgString(L, 1);
  const RenderTargetSize size{static_cast<float>(script::ArgInt(L, 2)), static_cast<float>(script::ArgInt(L, 3))};
  if (!IsUsableRenderTargetSize(size)) return 0;
  auto& targets = Graphics()->Resources().renderTargets;
  if (!targets.Contains(handle)) targets.Load("", handle, LoadParam::Make<RenderTargetSize>(size));
  if (!targets.Contains(handle)) return 0;  // the device refused it
  CGraphicsArgList record = GraphicsRecord(handle, GRAPHICS_RENDER_TARGET, DRAW_LIST_MAIN);
  Component* view = Graphics()->CreateComponent(&record);
  if (!view) return 0;
  script::PushString(L, static_cast<CGraphics*>(view)->GetName());
  return 1;
}

int SetRenderTargetAlpha(lua_State* L) {
  if (RenderTarget* target = Graphics()->Resources().renderTargets.Get(script::ArgString(L, 1))) {
    target->alpha = script::ArgFloat(L, 2);
  }
  return 0;
}

int CreateDrawList(lua_State* L) {
  Graphics()->DrawLists().CreateDrawList(script::ArgString(L, 1), script::ArgBool(L, 2));
  return 0;
}

// Counts the clones of the process, of every mesh.
uint32_t g_cloneCount = 0;

// A copy of the source's mesh storage over the same geometry, registered
// under the source's mesh name, "c" and the clone count; the clone component
// owns that entry, which goes with it.
int CloneMeshComponent(lua_State* L) {
  CGraphics* source = NamedArg(L, 1);
  if (!source || source->GetHolderKind() != MESH_HOLDER_STATIC) return 0;
  auto& meshes = Graphics()->Resources().meshes;
  const StdMeshStorage* storage = meshes.Get(source->GetHolder()->name);
  if (!storage) return 0;
  auto copy = std::make_unique<StdMeshStorage>(*storage);
  copy->shared = true;
  const std::string cloneName = source->GetHolder()->name + "c" + UIntToString(g_cloneCount++);
  if (meshes.RegisterObject(std::move(copy), cloneName) != 0) return 0;
  CGraphicsArgList record = GraphicsRecord(cloneName, GRAPHICS_STATIC_MESH, DRAW_LIST_TERRAIN);
  auto* clone = static_cast<CGraphics*>(Graphics()->CreateComponent(&record));
  if (!clone) {
    meshes.Unregister(cloneName);
    return 0;
  }
  static_cast<StdMeshHolder*>(clone->GetHolder())->ownedMesh = cloneName;
  clone->SetPosition(source->GetPosition());
  script::PushString(L, clone->GetName());
  return 1;
}

// ---- graphics components by name

int ShowComponent(lua_State* L) {
  ShowOrHide(NamedArg(L, 1), script::ArgBool(L, 2));
  return 0;
}

int SetComponentPosition(lua_State* L) {
  if (CGraphics* component = NamedArg(L, 1)) component->SetPosition(script::ArgVec3(L, 2));
  return 0;
}

// The one binding that takes the bare component: a Composite, or any other
// value that is no live graphics component, gives nothing.
int GetComponentPosition(lua_State* L) {
  auto* component = script::ArgActiveComponent<CGraphics>(L, 1, CT_GRAPHICS);
  if (!component) return 0;
  script::PushVec3(L, component->GetPosition());
  return 3;
}

// Kept for scripts; the drawn rotation does not change.
int SetComponentOrientation(lua_State* L) {
  if (CGraphics* component = NamedArg(L, 1)) component->SetOrientation(script::ArgVec3(L, 2));
  return 0;
}

int SetComponentScale(lua_State* L) {
  if (CGraphics* component = NamedArg(L, 1)) component->SetScale(script::ArgVec3(L, 2));
  return 0;
}

// The tint becomes white.
int SetComponentAlpha(lua_State* L) {
  if (CGraphics* component = NamedArg(L, 1)) component->SetColor({1.0f, 1.0f, 1.0f, script::ArgFloat(L, 2)});
  return 0;
}

// Nothing for a component without holder, which has no colour.
int GetComponentAlpha(lua_State* L) {
  CGraphics* component = NamedArg(L, 1);
  if (!component || !component->GetHolder()) return 0;
  script::PushNumber(L, component->GetColor().a);
  return 1;
}

int SetComponentZBufferHack(lua_State* L) {
  if (CGraphics* component = NamedArg(L, 1)) component->SetZBufferHack(script::ArgBool(L, 2));
  return 0;
}

// List 4 while fading; afterwards back to its home list.
int SetComponentFading(lua_State* L) {
  if (CGraphics* component = NamedArg(L, 1)) component->SetFading(script::ArgBool(L, 2));
  return 0;
}

int DestroyComponent(lua_State* L) {
  if (CGraphics* component = NamedArg(L, 1)) Graphics()->DestroyComponent(component);
  lua_pushnil(L);
  return 1;
}

// Drawn last of the sprites.
int OnTopDamnit(lua_State* L) {
  if (CGraphics* sprite = SpriteArg(L, 1)) sprite->BringToFront();
  return 0;
}

// The front frame holds at most this many reticules.
constexpr uint32_t kMaxReticules = 4;

// A reticule (kind 0, phase 1 s, size 1) in front of the scene on the
// Composite's graphics component, unless it has one already or four are shown.
int AddReticule(lua_State* L) {
  TrendWhore* overlay = Graphics()->GetTrendWhore();
  if (!overlay) return 0;
  overlay->SetCurrentFrame(TrendWhore::kFrontFrame);
  auto* graphics = PartOf<CGraphics>(L, 1, CT_GRAPHICS);
  if (!graphics) return 0;
  const std::string& name = graphics->GetName();
  if (overlay->HasTrend(name) || overlay->CountTrends() >= kMaxReticules) return 0;
  overlay->AddReticule(name, kTrendKindSquare, 1.0f, 1.0f);
  return 0;
}

// In the order of the module's listing.
const luaL_Reg kFunctions[] = {
    {"createSprite", WhileGraphicsRuns<CreateSprite>},
    {"createAnimatedSprite", WhileGraphicsRuns<CreateAnimatedSprite>},
    {"destroySprite", QorGfxDestroyObject},
    {"showSprite", WhileGraphicsRuns<ShowSprite>},
    {"setSpriteVisible", WhileGraphicsRuns<ShowSprite>},
    {"setSpritePos", WhileGraphicsRuns<SetSpritePos>},
    {"setSpriteScale", WhileGraphicsRuns<SetSpriteScale>},
    {"setSpriteTint", WhileGraphicsRuns<SetSpriteTint>},
    {"playSpriteAnimation", WhileGraphicsRuns<PlaySpriteAnimation>},
    {"changeSprite", WhileGraphicsRuns<ChangeSprite>},
    {"cacheSprite", WhileGraphicsRuns<CacheSprite>},
    {"hideSprites", WhileGraphicsRuns<HideSprites>},
    {"createText", WhileGraphicsRuns<CreateText>},
    {"destroyText", QorGfxDestroyObject},
    {"setTextPos", WhileGraphicsRuns<SetTextPos>},
    {"setTextMessage", WhileGraphicsRuns<SetTextMessage>},
    {"setTextColor", WhileGraphicsRuns<SetTextColor>},
    {"setTextTint", WhileGraphicsRuns<SetTextColor>},
    {"setTextAlpha", WhileGraphicsRuns<SetTextAlpha>},
    {"setTextScale", WhileGraphicsRuns<SetTextScale>},
    {"setTextBounds", WhileGraphicsRuns<SetTextBounds>},
    {"setTextTypewriter", WhileGraphicsRuns<SetTextTypewriter>},
    {"caretZero", WhileGraphicsRuns<CaretZero>},
    {"setDropShadow", WhileGraphicsRuns<SetDropShadow>},
    {"focusAppear", WhileGraphicsRuns<FocusAppear>},
    {"isFocusDoneYet", WhileGraphicsRuns<IsFocusDoneYet>},
    {"useJoyMessage", WhileGraphicsRuns<UseJoyMessage>},
    {"textUpdate", TextUpdate},
    {"loadMesh", WhileGraphicsRuns<LoadMesh>},
    {"loadSkinnedMesh", WhileGraphicsRuns<LoadSkinnedMesh>},
    {"createRenderTarget", WhileGraphicsRuns<CreateRenderTarget>},
    {"setRenderTargetAlpha", WhileGraphicsRuns<SetRenderTargetAlpha>},
    {"createDrawList", WhileGraphicsRuns<CreateDrawList>},
    {"cloneMeshComponent", WhileGraphicsRuns<CloneMeshComponent>},
    {"showComponent", WhileGraphicsRuns<ShowComponent>},
    {"setComponentPosition", WhileGraphicsRuns<SetComponentPosition>},
    {"getComponentPosition", WhileGraphicsRuns<GetComponentPosition>},
    {"setComponentOrientation", WhileGraphicsRuns<SetComponentOrientation>},
    {"setComponentScale", WhileGraphicsRuns<SetComponentScale>},
    {"setComponentAlpha", WhileGraphicsRuns<SetComponentAlpha>},
    {"getComponentAlpha", WhileGraphicsRuns<GetComponentAlpha>},
    {"setComponentZBufferHack", WhileGraphicsRuns<SetComponentZBufferHack>},
    {"setComponentFading", WhileGraphicsRuns<SetComponentFading>},
    {"destroyComponent", WhileGraphicsRuns<DestroyComponent>},
    {"onTopDamnit", WhileGraphicsRuns<OnTopDamnit>},
    {"addReticule", WhileGraphicsRuns<AddReticule>},
    {nullptr, nullptr},
};

}  // namespace

// A game object (Composite) the script holds: its destruction is requested
// of the component manager, and from then on no binding acts on it.
int QorGfxDestroyObject(lua_State* L) {
  if (auto* object = script::ArgActiveComponent<Composite>(L, 1, CT_COMPOSITE)) {
    ComponentManager::GetInstance()->DestroyComponent(object);
  }
  return 0;
}

const luaL_Reg* QorGfxObjectFunctions() { return kFunctions; }
