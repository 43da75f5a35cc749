#include "Factory/StandardComponentFactory.h"

// Each type's component is made by its row of the type table; a type whose
// class doesn't exist yet, or a number outside the table, gives null.
std::unique_ptr<Component> StandardComponentFactory::Create(const ArgList* record, ComponentType type) {
  if (!record) return nullptr;
  if (type == CT_UNDEFINED) type = record->GetType();
  const ComponentTypeRow* row = FindComponentTypeRow(type);
  return row && row->make ? row->make(*record) : nullptr;
}

std::unique_ptr<Component> StandardComponentFactory::Create(ComponentType type, Composite* owner, uint32_t id) {
  ArgList record(owner, id);
  return Create(&record, type);
}
