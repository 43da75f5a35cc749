#include "Factory/StandardComponentFactory.h"

#include "Components/CAllegiance.h"
#include "Components/Composite.h"
#include "script/CScript.h"
#include "audio/CAudio.h"
#include "audio/CCuePlayer.h"

// Each component type's class is constructed here, in one place; a type
// whose class doesn't exist gives null.
std::unique_ptr<Component> StandardComponentFactory::Create(const ArgList* record, ComponentType type) {
  if (!record) return nullptr;
  if (type == CT_UNDEFINED) type = record->GetType();
  Composite* owner = record->owner;
  uint32_t id = record->id;
  switch (type) {
    case CT_COMPOSITE: return std::make_unique<Composite>(owner, id);
    case CT_ALLEGIANCE: return std::make_unique<CAllegiance>(owner, id);
    case CT_SCRIPT: return std::make_unique<CScript>(owner, id);
    case CT_AUDIO: return std::make_unique<CAudio>(owner, id);
    case CT_CUEPLAYER: return std::make_unique<CCuePlayer>(owner, id);
    default: return nullptr;
  }
}

std::unique_ptr<Component> StandardComponentFactory::Create(ComponentType type, Composite* owner, uint32_t id) {
  ArgList record(owner, id);
  return Create(&record, type);
}
