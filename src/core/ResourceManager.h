#pragma once

#include "core/Assert.h"
#include "core/LoadParam.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

// What a loader gives back: the object it made, or null and the reason.
template <typename T, typename Release = std::default_delete<T>>
struct Loaded {
  using Owned = std::unique_ptr<T, Release>;
  Loaded() = default;
  Loaded(Owned made) : object(std::move(made)) {}
  static Loaded Failed(std::string reason) {
    Loaded result;
    result.error = std::move(reason);
    return result;
  }
  bool Ok() const { return static_cast<bool>(object); }

  Owned object;
  std::string error;
};

// Entries kept in the order they were added, found by handle in O(1).
// Positions (list iterators) stay valid while other entries come and go.
template <typename V>
class InsertionOrderedMap {
 public:
  using List = std::list<std::pair<std::string, V>>;
  using Iterator = typename List::iterator;
  using ConstIterator = typename List::const_iterator;

  Iterator Find(const std::string& key) {
    auto found = m_index.find(key);
    return found == m_index.end() ? m_list.end() : found->second;
  }
  ConstIterator Find(const std::string& key) const {
    auto found = m_index.find(key);
    return found == m_index.end() ? m_list.cend() : ConstIterator(found->second);
  }
  bool Contains(const std::string& key) const { return m_index.count(key) != 0; }
  // Appends; false (nothing changed) when the key is there.
  bool Insert(const std::string& key, V value) {
    if (Contains(key)) return false;
    m_list.emplace_back(key, std::move(value));
    m_index.emplace(key, std::prev(m_list.end()));
    return true;
  }
  // Takes the entry out and gives its value back; the entry's position goes.
  V Extract(Iterator position) {
    V value = std::move(position->second);
    m_index.erase(position->first);
    m_list.erase(position);
    return value;
  }
  // Empties the map and gives its list back.
  List TakeAll() {
    m_index.clear();
    return std::exchange(m_list, List{});
  }
  Iterator begin() { return m_list.begin(); }
  Iterator end() { return m_list.end(); }
  ConstIterator begin() const { return m_list.begin(); }
  ConstIterator end() const { return m_list.end(); }
  size_t Size() const { return m_list.size(); }
  bool Empty() const { return m_list.empty(); }

 private:
  List m_list;
  std::unordered_map<std::string, Iterator> m_index;
};

// A named registry of one kind of object: graphics resources, components,
// emitter presets, overlay frames. It owns what is registered and releases
// it (by Release) when the entry is unregistered, cleared or the registry
// dies. Handles are exact byte strings.
//
// A reloadable registry remembers the file and load parameter of every entry
// it holds, so that after Clear (device lost) ReloadAll rebuilds each one
// under its old handle (device reset). An object registered directly is
// remembered with no file and no parameter.
//
// Entries are kept in registration order: Next and the handle stepping visit
// them in that order. A release may call back into the registry (a component
// that unregisters itself): entries leave the maps before their object goes.
// How a kind is released is the registry's second template argument: by
// default the object is deleted (its destructor frees what it owns).
template <typename T, typename Release = std::default_delete<T>>
class ResourceManager {
 public:
  using Owned = std::unique_ptr<T, Release>;
  // (file name, handle, load parameter) -> the object, or null and the reason.
  using Loader =
      std::function<Loaded<T, Release>(const std::string& file, const std::string& handle, const LoadParam& param)>;

  explicit ResourceManager(bool reloadable = false) : m_reloadable(reloadable), m_cursor(m_objects.end()) {}
  ~ResourceManager() { Clear(); }
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  void SetLoader(Loader loader) { m_loader = std::move(loader); }
  bool IsReloadable() const { return m_reloadable; }

  // The object under the handle, or null.
  T* Get(const std::string& handle) const {
    auto found = m_objects.Find(handle);
    return found == m_objects.end() ? nullptr : found->second.get();
  }
  bool Contains(const std::string& handle) const { return m_objects.Contains(handle); }

  // Adds an object made by the caller. -1 when the handle is taken: the
  // object is then not moved from, so it stays the caller's (and is freed by
  // the caller's pointer unless kept). 0 when stored; a reloadable registry
  // then forgets any file the handle was loaded from before, so that a
  // reload never replaces this object with that file's.
  int RegisterObject(Owned&& object, const std::string& handle) {
    if (!object || m_objects.Contains(handle)) return -1;
    m_objects.Insert(handle, std::move(object));
    if (m_reloadable) Remember(handle, Record{});
    ++m_count;
    QOR_CHECK(m_count != 0);
    return 0;
  }

  // Makes an object with the loader and stores it. -1 when the handle is
  // taken (the loader is not called), when there is no loader or when it
  // fails; the parameter, and any value it owns, then goes with the call,
  // and error (when given) gets the reason.
  int Load(const std::string& file, const std::string& handle, LoadParam param = {}, std::string* error = nullptr) {
    std::string reason = "handle taken";
    if (m_objects.Contains(handle) || !LoadObject(file, handle, param, reason)) {
      if (error) *error = std::move(reason);
      return -1;
    }
    if (m_reloadable) Remember(handle, Record{file, std::move(param)});
    return 0;
  }

  // Releases the object under the handle and, in a reloadable registry,
  // forgets how it was loaded (freeing an owned parameter). True when an
  // object was released.
  bool Unregister(const std::string& handle) {
    if (m_reloadable) {
      auto record = m_records.Find(handle);
      if (record != m_records.end()) m_records.Extract(record);
    }
    auto found = m_objects.Find(handle);
    if (found == m_objects.end()) return false;
    if (m_cursor == found) ++m_cursor;
    Owned released = m_objects.Extract(found);
    return true;
  }

  // Unregisters the first entry that holds the object. True when there was one.
  bool UnregisterObject(const T* object) {
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
      if (it->second.get() == object) return Unregister(std::string(it->first));
    }
    return false;
  }

  // Releases every object; the load records stay for ReloadAll.
  void Clear() {
    m_cursor = m_objects.end();
    auto released = m_objects.TakeAll();
    m_cursor = m_objects.end();
    m_count = 0;
    released.clear();
  }

  // Loads every remembered entry whose handle is empty again; an entry whose
  // loader fails stays empty, its record kept for the next time.
  void ReloadAll() {
    if (!m_reloadable) return;
    for (auto& [handle, record] : m_records) {
      std::string reason;
      if (!m_objects.Contains(handle)) LoadObject(record.file, handle, record.param, reason);
    }
  }

  // Cursor loop: ResetCursor, then Next until null. Next steps past an entry
  // before returning it, so the caller may unregister what it just got.
  void ResetCursor() { m_cursor = m_objects.begin(); }
  T* Next() {
    if (m_cursor == m_objects.end()) return nullptr;
    T* object = m_cursor->second.get();
    ++m_cursor;
    return object;
  }

  // Handle stepping in registration order, wrapping at both ends; an
  // unknown handle steps from the first entry. "" when the registry is empty.
  std::string FirstHandle() const { return m_objects.Empty() ? std::string() : m_objects.begin()->first; }
  std::string NextHandle(const std::string& handle) const {
    auto it = m_objects.Find(handle);
    if (it == m_objects.end()) return FirstHandle();
    return ++it == m_objects.end() ? FirstHandle() : it->first;
  }
  std::string PrevHandle(const std::string& handle) const {
    if (m_objects.Empty()) return {};
    auto it = m_objects.Find(handle);
    if (it == m_objects.end() || it == m_objects.begin()) it = m_objects.end();
    return std::prev(it)->first;
  }

  // Visits every entry in order without moving the cursor. The visitor must
  // not register or unregister entries of this registry.
  template <typename Visitor>
  void ForEach(Visitor visit) const {
    for (const auto& [handle, object] : m_objects) visit(handle, *object);
  }

  size_t Size() const { return m_objects.Size(); }
  // Objects registered through RegisterObject since the last Clear.
  uint32_t RegisteredCount() const { return m_count; }
  // What a reloadable registry remembers of a handle: file name and parameter.
  const std::string* RecordedFile(const std::string& handle) const {
    auto found = m_records.Find(handle);
    return found == m_records.end() ? nullptr : &found->second.file;
  }
  const LoadParam* RecordedParam(const std::string& handle) const {
    auto found = m_records.Find(handle);
    return found == m_records.end() ? nullptr : &found->second.param;
  }

 private:
  struct Record {
    std::string file;
    LoadParam param;
  };

  // Stores what the loader makes; false, with the reason, when nothing was stored.
  bool LoadObject(const std::string& file, const std::string& handle, const LoadParam& param, std::string& reason) {
    if (!m_loader) {
      reason = "no loader";
      return false;
    }
    Loaded<T, Release> loaded = m_loader(file, handle, param);
    reason = std::move(loaded.error);
    if (!loaded.object) return false;
    if (m_objects.Insert(handle, std::move(loaded.object))) return true;
    reason = "handle taken";
    return false;
  }

  // Replaces the handle's record.
  void Remember(const std::string& handle, Record record) {
    auto old = m_records.Find(handle);
    if (old != m_records.end()) m_records.Extract(old);
    m_records.Insert(handle, std::move(record));
  }

  bool m_reloadable;
  Loader m_loader;
  InsertionOrderedMap<Owned> m_objects;
  typename InsertionOrderedMap<Owned>::Iterator m_cursor;
  InsertionOrderedMap<Record> m_records;
  uint32_t m_count = 0;
};
