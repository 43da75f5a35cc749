/*
 * Finds type rows by number and translates between names and numbers. Until InitComponentTypeNames
 * has filled the name table, each lookup gives CT_UNDEFINED or "UNDEFINED".
 */
#include "Components/ComponentType.h"

#include <map>

namespace {

std::map<std::string, ComponentType>& NameTable() {
  static std::map<std::string, ComponentType> table;
  return table;
}

}  // namespace

const ComponentTypeRow* FindComponentTypeRow(int32_t type) {
  for (const ComponentTypeRow& row : ComponentTypeRows()) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

void InitComponentTypeNames() {
  NameTable().clear();
  for (const ComponentTypeRow& row : ComponentTypeRows()) {
    // A null name can't become a std::string key, so such a type stays out of the table and
    // ComponentTypeName falls through to "UNDEFINED".
    if (row.name) NameTable()[row.name] = row.type;
  }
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
