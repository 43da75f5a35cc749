/*
 * Builds game objects from argument records: a Composite is made empty, then each record becomes a
 * part attached to it.
 */
#include "script/CompositeParts.h"

#include "Components/AbstractModule.h"
#include "Factory/ComponentManager.h"

namespace script {

Composite* MakeComposite() {
  ComponentManager* components = ComponentManager::GetInstance();
  // The cast passes a failed creation on as null, so callers need one check.
  return components ? dynamic_cast<Composite*>(components->CreateComponent(CT_COMPOSITE, nullptr)) : nullptr;
}

namespace {

Component* MakePart(ArgList& record) {
  if (AbstractModule* module = FindModuleForType(record.GetType())) return module->CreateComponent(&record);
  ComponentManager* components = ComponentManager::GetInstance();
  Component* part = components ? components->CreateComponent(&record) : nullptr;
  // Only this path calls Init here; a module's part is returned as made.
  if (part) part->Init(&record);
  return part;
}

}  // namespace

Component* AddPart(Composite& composite, ArgList& record) {
  Component* part = MakePart(record);
  if (part) composite.AddComponent(part);  // which makes the Composite its owner
  return part;
}

}  // namespace script
