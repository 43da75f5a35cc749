#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform::gfx {
class Device;
}

// What the three generators share: the device their meshes are made on and
// their records by name. Names are "<prefix><counter>" from a counter the
// whole program shares, so none is given twice.
template <typename Geometry>
class WorldGenerator {
 public:
  explicit WorldGenerator(platform::gfx::Device* device) : m_device(device) {}
  WorldGenerator(const WorldGenerator&) = delete;
  WorldGenerator& operator=(const WorldGenerator&) = delete;

  Geometry* Find(const std::string& name) const {
    auto found = m_records.find(name);
    return found == m_records.end() ? nullptr : found->second.get();
  }
  // Drops the record and what was made for it.
  void Remove(const std::string& name) { m_records.erase(name); }
  size_t RecordCount() const { return m_records.size(); }

 protected:
  ~WorldGenerator() = default;

  std::string Add(std::unique_ptr<Geometry> record, const char* prefix, uint32_t& counter) {
    std::string name = prefix + std::to_string(counter++);
    m_records[name] = std::move(record);
    return name;
  }
  // Runs make on the named record once: a record left unfilled by Generate
  // gets its arrays now.
  template <typename Make>
  void FillOnce(const std::string& name, Make make) {
    Geometry* record = Find(name);
    if (!record || record->filled) return;
    make(*record);
    record->filled = true;
  }

  platform::gfx::Device* m_device;

 private:
  std::map<std::string, std::unique_ptr<Geometry>> m_records;
};
