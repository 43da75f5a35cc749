#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ArgList;
class Component;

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

// The module number of a type that no module owns: its components are made
// and freed through the component manager alone.
constexpr int32_t kNoModule = -1;

// One row per component type. A new type is one row here and its class.
struct ComponentTypeRow {
  ComponentType type;
  const char* name;  // exact, case-sensitive; null: the type has no name
  int32_t module;    // the module that owns the type's components, or kNoModule
  // Makes the type's component from its argument record (owner and id in
  // the record); null while the type's class does not exist yet.
  std::unique_ptr<Component> (*make)(const ArgList& record);
};

// The table, one row per type in type order (defined beside the factory,
// which knows the classes).
const std::vector<ComponentTypeRow>& ComponentTypeRows();
// The row of a type, or null for a number outside the table.
const ComponentTypeRow* FindComponentTypeRow(int32_t type);

// The name table (built from the rows by ComponentManager::Init). Exact,
// case-sensitive.
void InitComponentTypeNames();
ComponentType ComponentTypeFromName(std::string name);
// "UNDEFINED" for a type without a name.
std::string ComponentTypeName(int32_t type);
