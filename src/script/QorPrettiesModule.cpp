#include "Components/Composite.h"
#include "Factory/ComponentManager.h"
#include "Pulse/GraphicsPulses.h"
#include "core/DebugConsole.h"
#include "core/MersenneTwister.h"
#include "effects/BeamShot.h"
#include "effects/CParticleEmitter.h"
#include "effects/Decorations.h"
#include "effects/EmitterFile.h"
#include "effects/Flower.h"
#include "effects/ParticleEnvironment.h"
#include "effects/Tree.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "script/Bindings.h"
#include "script/GraphicsBindings.h"
#include "script/EnemyColorTable.h"
#include "script/ScriptModules.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

// QorPretties. The emitter half: emitters made from values and presets,
// changed while they live, and the preset editor. Emitters travel as the
// handle of the bare emitter component; a removed emitter (destroyed, or
// spent and removed by the graphics manager) reads as nothing, and every
// binding then returns no values. Counts are capped, negative or NaN rates
// and counts are refused.
//
// The decoration half: trees and flowers that scripts grow, the components
// that draw their storages, the fountain, and loose models. Trees and
// flowers travel as script-object handles and the scripts own them; once
// freed they read as nothing. Components travel as their handle (the
// fountain), their registry name (the clones) or inside a Composite (a
// model); a destroyed one reads as nothing too.
namespace {

using platform::math::Vec3;
using platform::math::Vec4;

using script::Graphics;
using script::WhileGraphicsRuns;

// Bindings that make many emitters at once make at most this many a call.
constexpr int32_t kMaxEmittersPerCall = 1000;
constexpr float kLaserLife = 0.1f;
constexpr float kLaserParticleLife = 0.15f;
constexpr float kEditorRegionH = -1.0f;
// spawnEmitter's capacity: whole seconds of particle life, one beyond this.
constexpr float kLongParticleLife = 50.0f;
constexpr const char* kPinwheelPreset = "EquilibriumAccent";
constexpr const char* kPillarPreset = "EuphoriaPillar";
constexpr int kTupleSize = 19;

// The emitter a value names while the graphics manager holds it.
CParticleEmitter* ArgEmitter(lua_State* L, int index) {
  auto* emitter = script::ArgComponent<CParticleEmitter>(L, index, CT_PARTICLE_EMITTER);
  return Graphics()->FindEmitter(emitter);
}

// A count from a script: NaN and negatives are refused (empty), the rest
// capped to what an unsigned count holds (emitters cap it further).
std::optional<uint32_t> ArgCount(lua_State* L, int index) {
  const double value = std::trunc(script::ArgNumber(L, index));
  if (!(value >= 0.0)) return std::nullopt;
  return value >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(value);
}

// A record with no owner, mesh "particle" and no name.
CParticleEmitterArgList ScriptRecord(float emitterLife, uint32_t behavior, uint32_t count, float spawnRate,
                                     const EmitterParams& params) {
  const float life[2] = {emitterLife, 0.0f};
  return CParticleEmitterArgList(nullptr, 0, life, behavior, count, spawnRate, &params, 0, 0, "particle", "");
}

std::vector<Vec3> StandardNavNodes() {
  return {Vec3(0.0f), Vec3(15.0f, 0.0f, 0.0f), Vec3(0.0f, 15.0f, 0.0f), Vec3(0.0f, 0.0f, 15.0f), Vec3(0.0f)};
}

// Made through the graphics manager, placed and pushed (nil when it could not be made).
int PushNewEmitter(lua_State* L, CParticleEmitterArgList record, const Vec3& position) {
  CParticleEmitter* emitter = Graphics()->CreateEmitter(record);
  if (emitter) emitter->position = position;
  script::PushComponent(L, emitter);
  return 1;
}

int PushNothing(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

// ---- making emitters

// The values spawnEmitter and spawnEmitterEX share: direction (4 to 6),
// speeds (8, 9), particle life (10), width (12) and colour (13 to 16).
EmitterParams ArgSpawnParams(lua_State* L) {
  EmitterParams params;
  params.spawnRegionH = kEditorRegionH;
  params.direction = script::ArgVec3(L, 4);
  params.minSpeed = script::ArgFloat(L, 8);
  params.maxSpeed = script::ArgFloat(L, 9);
  params.particleLife = script::ArgFloat(L, 10);
  params.spawnRegionW = script::ArgFloat(L, 12);
  params.color = Vec4(script::ArgFloat(L, 13), script::ArgFloat(L, 14), script::ArgFloat(L, 15), script::ArgFloat(L, 16));
  return params;
}

// count = c x f x r with c the particle life's ceiling (1 beyond 50 s), f
// the capacity factor and r the rate per update, both truncated.
int SpawnEmitter(lua_State* L) {
  const Vec3 position = script::ArgVec3(L, 1);
  EmitterParams params = ArgSpawnParams(L);
  const double factor = script::ArgInt(L, 17);
  const double rate = script::ArgInt(L, 18);
  const double seconds = params.particleLife > kLongParticleLife ? 1.0 : std::ceil(params.particleLife);
  const double count = seconds * factor * rate;
  if (rate < 0.0 || factor < 0.0 || !(count >= 0.0)) return PushNothing(L);
  const auto capped = static_cast<uint32_t>(std::min<double>(count, kMaxParticleCount));
  const auto behavior = static_cast<uint32_t>(script::ArgInt(L, 7));
  return PushNewEmitter(L, ScriptRecord(script::ArgFloat(L, 11), behavior, capped, static_cast<float>(rate), params),
                        position);
}

int SpawnEmitterEX(lua_State* L) {
  const Vec3 position = script::ArgVec3(L, 1);
  EmitterParams params = ArgSpawnParams(L);
  params.noise = script::ArgBool(L, 19);
  params.electricity = script::ArgBool(L, 20);
  params.hemisphere = script::ArgBool(L, 21);
  params.thickness = script::ArgFloat(L, 22);
  params.navNodes = StandardNavNodes();
  const float rate = script::ArgFloat(L, 17);
  const std::optional<uint32_t> count = ArgCount(L, 18);
  if (std::isnan(rate) || !count) return PushNothing(L);
  const auto behavior = static_cast<uint32_t>(script::ArgInt(L, 7));
  return PushNewEmitter(L, ScriptRecord(script::ArgFloat(L, 11), behavior, *count, rate, params), position);
}

template <bool Vizier>
int LoadEmitter(lua_State* L) {
  const std::string name = script::ArgString(L, 1);
  const Vec3 position = script::ArgVec3(L, 2);
  GraphicsManager* graphics = Graphics();
  script::PushComponent(L, Vizier ? graphics->SpawnVizierEmitterPreset(name, &position)
                                  : graphics->SpawnEmitterPreset(name, &position));
  return 1;
}

int MakePreset(lua_State* L) {
  script::PushComponent(L, Graphics()->SpawnEmitterPreset(script::ArgString(L, 1)));
  return 1;
}

float Draw() { return static_cast<float>(g_Random.NextReal()); }

// At most kMaxEmittersPerCall; below 1 none.
int32_t ArgEmitterCount(lua_State* L, int index) { return std::min(script::ArgInt(L, index), kMaxEmittersPerCall); }

void PaintFromScheme(CParticleEmitter& emitter) { Graphics()->PickPaletteColor(emitter.params.color); }

int Pinwheels(lua_State* L) {
  const int32_t count = ArgEmitterCount(L, 1);
  const Vec3 around = script::ArgVec3(L, 2);
  for (int32_t i = 0; i < count; ++i) {
    const float z = Draw(), y = Draw(), x = Draw();
    const Vec3 at((x - 0.5f) * 45.0f + around.x, y * 35.0f + around.y, (z - 0.5f) * 45.0f + around.z);
    CParticleEmitter* emitter = Graphics()->SpawnEmitterPreset(kPinwheelPreset, &at);
    if (!emitter) continue;
    PaintFromScheme(*emitter);
    const float dz = Draw(), dy = Draw(), dx = Draw();
    emitter->params.direction = platform::math::Vec3Normalize(Vec3(dx - 0.5f, dy - 0.5f, dz - 0.5f));
    emitter->ReSetup();
  }
  return 0;
}

int Pillars(lua_State* L) {
  const int32_t count = ArgEmitterCount(L, 1);
  const Vec3 around = script::ArgVec3(L, 2);
  const float spread = script::ArgFloat(L, 5);
  for (int32_t i = 0; i < count; ++i) {
    const float z = Draw(), x = Draw();
    const Vec3 at((x - 0.5f) * spread + around.x, around.y, (z - 0.5f) * spread + around.z);
    if (CParticleEmitter* emitter = Graphics()->SpawnEmitterPreset(kPillarPreset, &at)) PaintFromScheme(*emitter);
  }
  return 0;
}

// Two kind-14 beams from the first point toward the second: an outer one
// in the code's colour (bits 4 red, 2 green, 1 blue) and a white core. A
// laser of no length makes nothing.
int ShootLaser(lua_State* L) {
  BeamShot shot;
  shot.from = script::ArgVec3(L, 1);
  shot.to = script::ArgVec3(L, 4);
  const int32_t code = script::ArgInt(L, 7);
  shot.width = script::ArgFloat(L, 8);
  shot.color = Vec4(code & 4 ? 1.0f : 0.0f, code & 2 ? 1.0f : 0.0f, code & 1 ? 1.0f : 0.0f, 0.5f);
  shot.emitterLife = kLaserLife;
  shot.particleLife = kLaserParticleLife;
  ShootBeams(*Graphics(), shot);
  return 0;
}

// ---- changing an emitter (first argument); nothing for a removed one

template <void (*Change)(lua_State*, CParticleEmitter&)>
int OnEmitter(lua_State* L) {
  if (CParticleEmitter* emitter = ArgEmitter(L, 1)) Change(L, *emitter);
  return 0;
}

void Destroy(lua_State*, CParticleEmitter& e) { Graphics()->DestroyComponent(&e); }
void DestroyGracefully(lua_State*, CParticleEmitter& e) { e.age = e.emitterLife; }
void SetPosition(lua_State* L, CParticleEmitter& e) { e.position = script::ArgVec3(L, 2); }
void SetActive(lua_State* L, CParticleEmitter& e) { script::ArgBool(L, 2) ? e.Activate() : e.Deactivate(); }
void ReSetup(lua_State*, CParticleEmitter& e) {
  e.ReSetup();
  e.paused = 0;
}
void Pause(lua_State*, CParticleEmitter& e) { e.paused = 1; }
void SetDirection(lua_State* L, CParticleEmitter& e) { e.params.direction = script::ArgVec3(L, 2); }
void SetSpeed(lua_State* L, CParticleEmitter& e) {
  e.params.minSpeed = script::ArgFloat(L, 2);
  e.params.maxSpeed = script::ArgFloat(L, 3);
}
void SetThickness(lua_State* L, CParticleEmitter& e) { e.params.thickness = script::ArgFloat(L, 2); }
void SetWidth(lua_State* L, CParticleEmitter& e) { e.params.spawnRegionW = script::ArgFloat(L, 2); }
void SetColor(lua_State* L, CParticleEmitter& e) {
  e.params.color = Vec4(script::ArgFloat(L, 2), script::ArgFloat(L, 3), script::ArgFloat(L, 4), script::ArgFloat(L, 5));
}
void SetParticleLife(lua_State* L, CParticleEmitter& e) { e.params.particleLife = script::ArgFloat(L, 2); }
// The sign is kept (a negative rate emits nothing); NaN is refused.
void SetSpawnRate(lua_State* L, CParticleEmitter& e) {
  const float rate = script::ArgFloat(L, 2);
  if (!std::isnan(rate)) e.spawnRate = rate;
}
void SetSuicidal(lua_State*, CParticleEmitter& e) { e.SetSuicidal(); }
void AddNavNode(lua_State* L, CParticleEmitter& e) { e.AddNavNode(script::ArgVec3(L, 2)); }
void ClearNavNodes(lua_State*, CParticleEmitter& e) { e.ClearNavNodes(); }
void MovePathingNode(lua_State* L, CParticleEmitter& e) { e.MovePathingNode(script::ArgVec3(L, 2), script::ArgFloat(L, 5)); }
void InstaMovePathingNode(lua_State* L, CParticleEmitter& e) { e.SetNavNode(script::ArgInt(L, 5), script::ArgVec3(L, 2)); }

int SetEmitterCount(lua_State*) { return 0; }

int AddEmitter(lua_State* L) {
  Composite* composite = script::ArgComposite(L, 1);
  CParticleEmitter* emitter = ArgEmitter(L, 2);
  if (composite && emitter) emitter->AttachTo(composite);
  return 0;
}

int SetGroundHeight(lua_State* L) {
  g_ParticleEnvironment.groundHeight = script::ArgFloat(L, 1);
  return 0;
}

// ---- the preset editor: presets as 19 values

int PushTuple(lua_State* L, const CParticleEmitterArgList& record) {
  if (!lua_checkstack(L, kTupleSize)) return 0;
  const EmitterParams& p = record.params;
  script::PushVec3(L, p.direction);
  script::PushNumber(L, static_cast<int32_t>(record.behavior));
  for (float value : {p.minSpeed, p.maxSpeed, p.particleLife, record.emitterLife, p.spawnRegionW, p.color.r, p.color.g,
                      p.color.b, p.color.a, record.spawnRate}) {
    script::PushNumber(L, value);
  }
  script::PushNumber(L, record.count);
  script::PushBool(L, p.noise != 0);
  script::PushBool(L, p.electricity != 0);
  script::PushBool(L, p.hemisphere != 0);
  script::PushNumber(L, p.thickness);
  return kTupleSize;
}

int PushTuple(lua_State* L, const std::optional<CParticleEmitterArgList>& record) {
  return record ? PushTuple(L, *record) : 0;
}

// The record the editor makes from the 19 values from position `first` on.
CParticleEmitterArgList EditorRecord(lua_State* L, int first) {
  auto at = [first](int position) { return first + position - 1; };
  EmitterParams params;
  params.direction = script::ArgVec3(L, at(1));
  params.minSpeed = script::ArgFloat(L, at(5));
  params.maxSpeed = script::ArgFloat(L, at(6));
  params.particleLife = script::ArgFloat(L, at(7));
  params.spawnRegionW = script::ArgFloat(L, at(9));
  params.color = Vec4(script::ArgFloat(L, at(10)), script::ArgFloat(L, at(11)), script::ArgFloat(L, at(12)),
                      script::ArgFloat(L, at(13)));
  params.noise = script::ArgBool(L, at(16));
  params.electricity = script::ArgBool(L, at(17));
  params.hemisphere = script::ArgBool(L, at(18));
  params.thickness = script::ArgFloat(L, at(19));
  params.spawnRegionH = kEditorRegionH;
  params.navNodes = StandardNavNodes();
  const auto behavior = static_cast<uint32_t>(script::ArgInt(L, at(4)));
  return ScriptRecord(script::ArgFloat(L, at(8)), behavior, ArgCount(L, at(15)).value_or(0),
                      script::ArgFloat(L, at(14)), params);
}

int FirstPreset(lua_State* L) { return PushTuple(L, Graphics()->NextEmitterPreset(nullptr)); }

int NextPreset(lua_State* L) {
  const CParticleEmitterArgList record = EditorRecord(L, 1);
  return PushTuple(L, Graphics()->NextEmitterPreset(&record));
}

int PrevPreset(lua_State* L) {
  const CParticleEmitterArgList record = EditorRecord(L, 1);
  return PushTuple(L, Graphics()->PrevEmitterPreset(&record));
}

int LoadEmitterFromXml(lua_State* L) {
  const CParticleEmitterArgList record = loadEmitterXml(script::ArgString(L, 1));
  return IsUnreadEmitter(record) ? 0 : PushTuple(L, record);
}

int SaveEmitterToXml(lua_State* L) {
  saveEmitterXml(EditorRecord(L, 2), script::ArgString(L, 1));
  return 0;
}

int CommitPresets(lua_State*) {
  Graphics()->SaveAllEmitterPresets();
  return 0;
}

// ---- objects the scripts hold

// The objects the scripts hold (colour tables, trees, flowers), freed by
// their finish or destroy binding or with the program.
template <typename T>
class HeldObjects {
 public:
  T* Keep(std::unique_ptr<T> object) {
    T* kept = object.get();
    m_objects.emplace(kept, std::move(object));
    return kept;
  }
  void Free(const T* object) { m_objects.erase(object); }

 private:
  std::unordered_map<const T*, std::unique_ptr<T>> m_objects;
};

// Made after the first script object, so they go before the kit's table.
template <typename T>
HeldObjects<T>& Held() {
  static HeldObjects<T> objects;
  return objects;
}

template <typename T>
int PushKept(lua_State* L, std::unique_ptr<T> object) {
  script::PushObject(L, Held<T>().Keep(std::move(object)));
  return 1;
}

// ---- the enemy colour table: a table handle made by prepareColorTable,
// written by the next two and saved and freed by finishColorTable; a nil or
// finished handle reads as nothing.

int PrepareColorTable(lua_State* L) { return PushKept(L, std::make_unique<EnemyColorTable>()); }

// A key's text: a string's characters or a number's Lua text. Other values,
// and numbers that are not finite (whose text would read as a name), give
// the empty text, which no key is.
std::string ArgColorKey(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER && !std::isfinite(script::ArgNumber(L, index))) return {};
  return script::ArgString(L, index);
}

void ReportRefusal(const char* binding, EnemyColorTable::Refusal refusal) {
  if (refusal == EnemyColorTable::Refusal::Key) {
    ConsolePrint(std::string(binding) +
                 ": line not written; a key must be a number, a name or one quoted string on one line");
  } else if (refusal == EnemyColorTable::Refusal::Colour) {
    ConsolePrint(std::string(binding) + ": line not written; a colour value must be a finite number");
  }
}

int PrepareVisionEntry(lua_State* L) {
  if (EnemyColorTable* table = script::ArgObject<EnemyColorTable>(L, 1)) {
    ReportRefusal("prepareVisionEntry", table->AddVisionEntry(ArgColorKey(L, 2)));
  }
  return 0;
}

int SaveColorTableEntry(lua_State* L) {
  if (EnemyColorTable* table = script::ArgObject<EnemyColorTable>(L, 1)) {
    const auto refusal = table->AddEntry(ArgColorKey(L, 2), ArgColorKey(L, 3), ArgColorKey(L, 4),
                                         script::ArgFloat(L, 5), script::ArgFloat(L, 6), script::ArgFloat(L, 7));
    ReportRefusal("saveColorTableEntry", refusal);
  }
  return 0;
}

int FinishColorTable(lua_State* L) {
  EnemyColorTable* table = script::ArgObject<EnemyColorTable>(L, 1);
  if (!table) return 0;
  if (table->Save() != platform::sys::WriteResult::Ok) {
    ConsolePrint(std::string("Could not save the enemy colour table ") + EnemyColorTable::kFileName);
  }
  Held<EnemyColorTable>().Free(table);
  return 0;
}

// ---- decorations

// ---- trees and flowers the scripts hold

struct ScriptTree : script::ScriptObject {
  std::unique_ptr<Tree> tree;
};

struct ScriptFlower : script::ScriptObject {
  Flower flower;
};

// ---- decoration components

// A component drawing the decoration storage of the handle at the position,
// in the list; null when it can't be made.
CGraphics* MakeDecorationComponent(const std::string& handle, int32_t list, const Vec3& position) {
  CGraphicsArgList record(nullptr, 0, handle, GRAPHICS_FIXED_MESH, list, 1, "default");
  auto* component = dynamic_cast<CGraphics*>(Graphics()->CreateComponent(&record));
  if (component) component->SetPosition(position);
  return component;
}

int PushComponentName(lua_State* L, const CGraphics* component) {
  if (!component) return 0;
  script::PushString(L, component->GetName());
  return 1;
}

// The graphics component of a model the script holds; null for nil, for a
// destroyed model and for one without it.
CGraphics* ModelGraphics(lua_State* L, int index) {
  auto* model = script::ArgActiveComponent<Composite>(L, index, CT_COMPOSITE);
  return model ? dynamic_cast<CGraphics*>(model->GetComponent(CT_GRAPHICS)) : nullptr;
}

CGraphics* ArgGraphics(lua_State* L, int index) {
  return script::ArgActiveComponent<CGraphics>(L, index, CT_GRAPHICS);
}

// ---- trees

// Refused (no values) while a "tree" storage is registered: there is one
// tree storage, and the tree that built it grows it.
int CreateTree(lua_State* L) {
  std::unique_ptr<Tree> tree = Tree::Create(*Graphics(), ScriptTreeParams());
  if (!tree) return 0;
  tree->CreateBranches();
  auto held = std::make_unique<ScriptTree>();
  held->tree = std::move(tree);
  return PushKept(L, std::move(held));
}

int GrowTree(lua_State* L) {
  if (ScriptTree* held = script::ArgObject<ScriptTree>(L, 1)) held->tree->Grow(script::ArgFloat(L, 2));
  return 0;
}

int DestroyTree(lua_State* L) {
  if (ScriptTree* held = script::ArgObject<ScriptTree>(L, 1)) {
    held->tree->Destroy();
    Held<ScriptTree>().Free(held);
  }
  return 0;
}

int CloneTree(lua_State* L) {
  return PushComponentName(L, MakeDecorationComponent(Tree::kStorageName, DRAW_LIST_DECORATIONS, script::ArgVec3(L, 1)));
}

// ---- flowers

// The kind, truncated, is also the number of leaf pairs; kinds below 0 or
// above Flower::kMaxLeafPairs are refused (no values).
int CreateFlower(lua_State* L) {
  const int32_t kind = script::ArgInt(L, 1);
  auto held = std::make_unique<ScriptFlower>();
  if (!held->flower.Build(*Graphics(), FlowerName(kind), kind)) return 0;
  held->flower.Reset();
  return PushKept(L, std::move(held));
}

template <void (Flower::*Operation)()>
int OnFlower(lua_State* L) {
  if (ScriptFlower* held = script::ArgObject<ScriptFlower>(L, 1)) (held->flower.*Operation)();
  return 0;
}

int DestroyFlower(lua_State* L) {
  if (ScriptFlower* held = script::ArgObject<ScriptFlower>(L, 1)) Held<ScriptFlower>().Free(held);
  return 0;
}

int CloneFlower(lua_State* L) {
  const std::string name = FlowerName(script::ArgInt(L, 4));
  return PushComponentName(L, MakeDecorationComponent(name, DRAW_LIST_DECORATIONS, script::ArgVec3(L, 1)));
}

// The flash is queued only for a registered component and a live flower
// that has shown a part; the result is the last argument in every case.
int FlashFlower(lua_State* L) {
  const int last = lua_gettop(L);
  const CGraphics* component = Graphics()->GraphicsComponents().Get(script::ArgString(L, 1));
  const ScriptFlower* held = script::ArgObject<ScriptFlower>(L, 2);
  if (component && held) held->flower.Flash(*Graphics(), *component);
  if (last == 0) {
    lua_pushnil(L);
  } else {
    lua_pushvalue(L, last);
  }
  return 1;
}

// ---- the fountain and models

int MakeFountain(lua_State* L) {
  script::PushComponent(L, MakeDecorationComponent(kFountainStorage, DRAW_LIST_FOUNTAINS, script::ArgVec3(L, 1)));
  return 1;
}

int DestroyFountain(lua_State* L) {
  if (CGraphics* component = ArgGraphics(L, 1)) Graphics()->DestroyComponent(component);
  return 0;
}

// A model of a mesh that isn't loaded still comes back, drawing nothing; a
// model whose graphics component can't be made comes back without it.
int LoadModel(lua_State* L) {
  ComponentManager* components = ComponentManager::GetInstance();
  auto* model = components ? dynamic_cast<Composite*>(components->CreateComponent(CT_COMPOSITE, nullptr)) : nullptr;
  if (!model) return 0;
  CGraphicsArgList record(model, 0, script::ArgString(L, 1), GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1, "default");
  if (auto* graphics = dynamic_cast<CGraphics*>(Graphics()->CreateComponent(&record))) {
    graphics->SetOwner(model);
    graphics->SetPosition(script::ArgVec3(L, 2));
    // A pulse block without beat or frame hooks: it changes nothing.
    auto pulse = std::make_unique<PulseParams>();
    pulse->restScale = 1.0f;
    pulse->peakScale = 2.0f;
    graphics->SetFunctionData(std::move(pulse));
    model->AddComponent(graphics);
  }
  script::PushComponent(L, model);
  return 1;
}

template <void (*Change)(lua_State* L, CGraphics& component)>
int OnModel(lua_State* L) {
  if (CGraphics* component = ModelGraphics(L, 1)) Change(L, *component);
  return 0;
}

void PlaceModel(lua_State* L, CGraphics& component) { component.SetPosition(script::ArgVec3(L, 2)); }
void ScaleModel(lua_State* L, CGraphics& component) { component.SetScale(script::ArgVec3(L, 2)); }
void TurnModel(lua_State* L, CGraphics& component) { component.SetDirection(script::ArgVec3(L, 2)); }
// The drawn rotation only; the orientation kept for scripts stays.
void TurnModelByAngles(lua_State* L, CGraphics& component) {
  const Vec3 angles = script::ArgVec3(L, 2);
  component.SetRotation(platform::math::MatrixRotationYawPitchRoll(angles.x, angles.y, angles.z));
}
// Any earlier tint gives way to white.
void FadeModel(lua_State* L, CGraphics& component) { component.SetColor({1.0f, 1.0f, 1.0f, script::ArgFloat(L, 2)}); }

int SetGraphicsScale(lua_State* L) {
  if (CGraphics* component = ArgGraphics(L, 1)) ScaleModel(L, *component);
  return 0;
}

int Nothing(lua_State*) { return 0; }

const luaL_Reg kFunctions[] = {
    {"spawnEmitter", WhileGraphicsRuns<SpawnEmitter>},
    {"spawnEmitterEX", WhileGraphicsRuns<SpawnEmitterEX>},
    {"loadEmitter", WhileGraphicsRuns<LoadEmitter<false>>},
    {"loadVizierEmitter", WhileGraphicsRuns<LoadEmitter<true>>},
    {"makePreset", WhileGraphicsRuns<MakePreset>},
    {"pinwheels", WhileGraphicsRuns<Pinwheels>},
    {"pillars", WhileGraphicsRuns<Pillars>},
    {"shootLaser", WhileGraphicsRuns<ShootLaser>},
    {"destroyEmitter", WhileGraphicsRuns<OnEmitter<Destroy>>},
    {"destroyEmitterGracefully", WhileGraphicsRuns<OnEmitter<DestroyGracefully>>},
    {"setEmitterPos", WhileGraphicsRuns<OnEmitter<SetPosition>>},
    {"setEmitterActive", WhileGraphicsRuns<OnEmitter<SetActive>>},
    {"addEmitter", WhileGraphicsRuns<AddEmitter>},
    {"reSetup", WhileGraphicsRuns<OnEmitter<ReSetup>>},
    {"pauseEmitter", WhileGraphicsRuns<OnEmitter<Pause>>},
    {"setEmitterDir", WhileGraphicsRuns<OnEmitter<SetDirection>>},
    {"setEmitterSpeed", WhileGraphicsRuns<OnEmitter<SetSpeed>>},
    {"setEmitterThickness", WhileGraphicsRuns<OnEmitter<SetThickness>>},
    {"setEmitterWidth", WhileGraphicsRuns<OnEmitter<SetWidth>>},
    {"setEmitterColor", WhileGraphicsRuns<OnEmitter<SetColor>>},
    {"setEmitterParticleLife", WhileGraphicsRuns<OnEmitter<SetParticleLife>>},
    {"setEmitterSpawnRate", WhileGraphicsRuns<OnEmitter<SetSpawnRate>>},
    {"setEmitterCount", SetEmitterCount},
    {"setEmitterSuicidal", WhileGraphicsRuns<OnEmitter<SetSuicidal>>},
    {"addNavNode", WhileGraphicsRuns<OnEmitter<AddNavNode>>},
    {"clearNavNode", WhileGraphicsRuns<OnEmitter<ClearNavNodes>>},
    {"movePathingNode", WhileGraphicsRuns<OnEmitter<MovePathingNode>>},
    {"instaMovePathingNode", WhileGraphicsRuns<OnEmitter<InstaMovePathingNode>>},
    {"setGroundHeight", SetGroundHeight},
    {"firstPreset", WhileGraphicsRuns<FirstPreset>},
    {"nextPreset", WhileGraphicsRuns<NextPreset>},
    {"prevPreset", WhileGraphicsRuns<PrevPreset>},
    {"loadEmitterFromXML", WhileGraphicsRuns<LoadEmitterFromXml>},
    {"saveEmitterToXML", WhileGraphicsRuns<SaveEmitterToXml>},
    {"commitPresets", WhileGraphicsRuns<CommitPresets>},
    {"createTree", WhileGraphicsRuns<CreateTree>},
    {"growTree", WhileGraphicsRuns<GrowTree>},
    {"getTreeState", Nothing},
    {"destroyTree", WhileGraphicsRuns<DestroyTree>},
    {"cloneTree", WhileGraphicsRuns<CloneTree>},
    {"createFlower", WhileGraphicsRuns<CreateFlower>},
    {"resetFlower", WhileGraphicsRuns<OnFlower<&Flower::Reset>>},
    {"growFlower", WhileGraphicsRuns<OnFlower<&Flower::Grow>>},
    {"getFlowerState", Nothing},
    {"destroyFlower", WhileGraphicsRuns<DestroyFlower>},
    {"cloneFlower", WhileGraphicsRuns<CloneFlower>},
    {"flashFlower", WhileGraphicsRuns<FlashFlower>},
    {"makeFountain", WhileGraphicsRuns<MakeFountain>},
    {"destroyFountain", WhileGraphicsRuns<DestroyFountain>},
    {"loadModel", WhileGraphicsRuns<LoadModel>},
    {"destroyModel", QorGfxDestroyObject},
    {"setModelPos", WhileGraphicsRuns<OnModel<PlaceModel>>},
    {"setModelScale", WhileGraphicsRuns<OnModel<ScaleModel>>},
    {"setGraphicsScale", WhileGraphicsRuns<SetGraphicsScale>},
    {"setModelRotation", WhileGraphicsRuns<OnModel<TurnModel>>},
    {"setModelYPR", WhileGraphicsRuns<OnModel<TurnModelByAngles>>},
    {"setModelAlpha", WhileGraphicsRuns<OnModel<FadeModel>>},
    {"prepareColorTable", PrepareColorTable},
    {"prepareVisionEntry", PrepareVisionEntry},
    {"saveColorTableEntry", SaveColorTableEntry},
    {"finishColorTable", FinishColorTable},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorPrettiesFunctions() { return kFunctions; }
