// The table of component types: number, name, owning module, and how the
// factory makes each type's component from its argument record.
#include "Components/AbstractModule.h"
#include "Components/CAllegiance.h"
#include "Components/ComponentType.h"
#include "Components/Composite.h"
#include "audio/CAudio.h"
#include "audio/CCuePlayer.h"
#include "effects/CParticleEmitter.h"
#include "physics/CNewtonian.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "input/InputMap.h"
#include "script/CScript.h"

namespace {

template <typename T>
std::unique_ptr<Component> Make(const ArgList& record) {
  return std::make_unique<T>(record.owner, record.id);
}

// For a class that reads its whole record when it is made: from a record of
// another kind (a creation by type alone, or from XML) there is none.
template <typename T, typename Record>
std::unique_ptr<Component> MakeFromRecord(const ArgList& record) {
  const auto* own = dynamic_cast<const Record*>(&record);
  return own ? std::make_unique<T>(own) : nullptr;
}

}  // namespace

const std::vector<ComponentTypeRow>& ComponentTypeRows() {
  static const std::vector<ComponentTypeRow> rows = {
      {CT_UNDEFINED, "UNDEFINED", kNoModule, nullptr},
      {CT_COMPOSITE, "COMPOSITE", kNoModule, Make<Composite>},
      {CT_ALLEGIANCE, "ALLEGIANCE", kNoModule, Make<CAllegiance>},
      {CT_NEWTONIAN, "NEWTONIAN", MODULE_PHYSICS, MakeFromRecord<CNewtonian, CNewtonianArgList>},
      {CT_GRAPHICS, "GRAPHICS", MODULE_GRAPHICS, Make<CGraphics>},
      {CT_AUDIO, "AUDIO", MODULE_AUDIO, Make<CAudio>},
      {CT_INPUTMAP, "INPUTMAP", MODULE_INPUT, Make<inputSystem::InputMap>},
      {CT_TEXT, "TEXT", MODULE_GRAPHICS, Make<CText>},
      {CT_PARTICLE_EMITTER, nullptr, MODULE_GRAPHICS, Make<CParticleEmitter>},
      {CT_SCRIPT, "SCRIPT", MODULE_SCRIPT, Make<CScript>},
      {CT_CUEPLAYER, "CUEPLAYER", kNoModule, Make<CCuePlayer>},
  };
  return rows;
}
