#include "Components/ComponentType.h"

#include <map>

namespace {

std::map<std::string, ComponentType>& NameTable() {
  static std::map<std::string, ComponentType> table;
  return table;
}

}  // namespace

void InitComponentTypeNames() {
  NameTable() = {{"UNDEFINED", CT_UNDEFINED}, {"COMPOSITE", CT_COMPOSITE}, {"ALLEGIANCE", CT_ALLEGIANCE},
                 {"NEWTONIAN", CT_NEWTONIAN}, {"GRAPHICS", CT_GRAPHICS},   {"AUDIO", CT_AUDIO},
                 {"INPUTMAP", CT_INPUTMAP},   {"TEXT", CT_TEXT},           {"SCRIPT", CT_SCRIPT},
                 {"CUEPLAYER", CT_CUEPLAYER}};
}

ComponentType ComponentTypeFromName(std::string name) {
  auto found = NameTable().find(name);
  return found == NameTable().end() ? CT_UNDEFINED : found->second;
}

std::string ComponentTypeName(int32_t type) {
  for (const auto& [name, number] : NameTable()) {
    if (number == type) return name;
  }
  return "UNDEFINED";
}
