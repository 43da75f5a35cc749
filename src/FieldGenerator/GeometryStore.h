#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The records of one generator by name. Names are "<prefix><counter>" from a
// counter the whole program shares, so none is given twice.
template <typename Geometry>
class GeometryStore {
 public:
  std::string Add(std::unique_ptr<Geometry> record, const char* prefix, uint32_t& counter) {
    std::string name = prefix + std::to_string(counter++);
    m_records[name] = std::move(record);
    return name;
  }
  Geometry* Find(const std::string& name) const {
    auto found = m_records.find(name);
    return found == m_records.end() ? nullptr : found->second.get();
  }
  void Remove(const std::string& name) { m_records.erase(name); }
  size_t Size() const { return m_records.size(); }

 private:
  std::map<std::string, std::unique_ptr<Geometry>> m_records;
};
