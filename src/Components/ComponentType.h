#pragma once

#include <cstdint>
#include <string>

// Component type numbers. A composite holds at most one child per type.
enum ComponentType : int32_t {
  CT_UNDEFINED = 0,
  CT_COMPOSITE = 1,
  CT_ALLEGIANCE = 2,
  CT_NEWTONIAN = 3,
  CT_GRAPHICS = 4,
  CT_AUDIO = 5,
  CT_INPUTMAP = 6,
  CT_TEXT = 7,
  CT_PARTICLE_EMITTER = 8,  // has no name: listings show it as "UNDEFINED"
  CT_SCRIPT = 9,
  CT_CUEPLAYER = 10,
  CT_COUNT = 11
};

inline bool IsComponentSlot(int32_t type) { return type >= 0 && type < CT_COUNT; }

// The name table (built by ComponentManager::Init). Exact, case-sensitive.
void InitComponentTypeNames();
ComponentType ComponentTypeFromName(std::string name);
// "UNDEFINED" for a type without a name.
std::string ComponentTypeName(int32_t type);
