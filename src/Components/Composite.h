#pragma once

#include "Components/Component.h"

#include <array>

// A game object: one child component per component type, updated in type order.
// It holds references only; its destruction requests its children's.
class Composite : public Component {
 public:
  Composite(Composite* owner, uint32_t id) : Component(owner, id) {}
  ~Composite() override;

  ComponentType GetType() const override { return CT_COMPOSITE; }
  void Update(float dt) override;
  void OnBeat(float value) override;
  bool LoadXml(const TiXmlElement* element) override;
  bool Load(std::string name) override;

  // Stores the component in the slot of its type. The component leaves its
  // previous owner's slot; a child it displaces loses its owner.
  bool AddComponent(Component* component);
  Component* GetComponent(int32_t type) const;
  void RemoveComponent(int32_t type);

 private:
  std::array<Component*, CT_COUNT> m_children{};
};
