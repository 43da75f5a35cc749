#pragma once

#include "Components/ComponentType.h"

#include <cstdint>

class Composite;

// Base of the typed argument records that create components. Records are
// plain values built on the caller's stack; the component copies what it
// needs in its Init. The component manager writes the new id into `id`.
class ArgList {
 public:
  ArgList() = default;
  ArgList(Composite* owner, uint32_t id) : owner(owner), id(id) {}
  virtual ~ArgList() = default;
  virtual ComponentType GetType() const { return CT_UNDEFINED; }

  Composite* owner = nullptr;
  uint32_t id = 0;
};
