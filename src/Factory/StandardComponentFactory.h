#pragma once

#include "Factory/ComponentFactory.h"

// The game's factory: one class per component type.
class StandardComponentFactory : public ComponentFactory {
 public:
  std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) override;
  std::unique_ptr<Component> Create(ComponentType type, Composite* owner, uint32_t id) override;
};
