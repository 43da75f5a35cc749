#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"

#include <memory>

// Makes components; neither registers nor initialises them.
class ComponentFactory {
 public:
  virtual ~ComponentFactory() = default;
  // type 0 means the record's own type.
  virtual std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) = 0;
  virtual std::unique_ptr<Component> Create(ComponentType type, Composite* owner, uint32_t id) = 0;
};
