#include "Factory/ReleaseComponent.h"

#include "Factory/ComponentManager.h"

void ReleaseComponent::operator()(Component* component) const {
  // Only a component the manager still holds is handed back; one it has
  // already freed must not be touched.
  ComponentManager* manager = ComponentManager::GetInstance();
  if (component && manager && manager->Holds(component)) manager->DestroyComponent(component->GetID());
}
