#include "Components/Composite.h"

#include "Components/AbstractModule.h"
#include "Factory/ComponentManager.h"
#include "core/XmlCache.h"

#include <tinyxml.h>

namespace {

// The owner a component records may already be gone (a part that was never
// added to it); only a live composite is touched.
Composite* LiveComposite(Composite* owner) {
  ComponentManager* manager = ComponentManager::GetInstance();
  return owner && manager && manager->Holds(owner) ? owner : nullptr;
}

}  // namespace

Composite::~Composite() {
  for (int32_t type = 0; type < CT_COUNT; ++type) {
    Component* child = m_children[type];
    if (!child) continue;
    m_children[type] = nullptr;
    if (child->GetOwner() == this) child->SetOwner(nullptr);
    if (AbstractModule* module = FindModuleForType(child->GetType())) {
      module->DestroyComponent(child);
    } else if (ComponentManager* manager = ComponentManager::GetInstance()) {
      manager->DestroyComponent(child);
    }
  }
}

void Composite::Update(float dt) {
  for (Component* child : m_children) {
    if (child) child->Update(dt);
  }
}

void Composite::OnBeat(float value) {
  for (Component* child : m_children) {
    if (child) child->OnBeat(value);
  }
}

bool Composite::AddComponent(Component* component) {
  if (!component || component == this) return false;
  int32_t type = component->GetType();
  if (!IsComponentSlot(type)) return false;
  Composite* previous = LiveComposite(component->GetOwner());
  if (previous && previous != this && previous->GetComponent(type) == component) previous->RemoveComponent(type);
  Component* displaced = m_children[type];
  if (displaced && displaced != component && displaced->GetOwner() == this) displaced->SetOwner(nullptr);
  component->SetOwner(this);
  m_children[type] = component;
  return true;
}

Component* Composite::GetComponent(int32_t type) const { return IsComponentSlot(type) ? m_children[type] : nullptr; }

void Composite::RemoveComponent(int32_t type) {
  if (IsComponentSlot(type)) m_children[type] = nullptr;
}

bool Composite::Load(std::string name) {
  TiXmlElement* root = nullptr;
  if (GetXmlRoot(name, &root) != XML_OK || !root) return true;
  return LoadXml(root);
}

// Each "component" child names its type; the child is created and loaded
// from its own element, in document order. A child that can't be made is
// left out; a "component" without "type" ends the load with false.
bool Composite::LoadXml(const TiXmlElement* element) {
  ComponentManager* manager = ComponentManager::GetInstance();
  if (!element || !manager) return false;
  for (const TiXmlElement* child = element->FirstChildElement("component"); child;
       child = child->NextSiblingElement("component")) {
    const char* typeName = child->Attribute("type");
    if (!typeName) return false;
    Component* made = manager->CreateComponent(ComponentTypeFromName(typeName), this, child);
    if (made) AddComponent(made);
  }
  return true;
}
