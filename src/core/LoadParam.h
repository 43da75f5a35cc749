#pragma once

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

// The load parameter of a registry entry: a typed value that the kind's
// loader reads (a font size, a render target's size, an effect's parameter
// list). An owned value is freed by its deleter when the parameter goes
// (the registry drops the entry, a load fails, the registry dies); a
// borrowed one points at data that someone else keeps alive.
class LoadParam {
 public:
  using Deleter = std::function<void(void*)>;

  // No value.
  LoadParam() = default;
  LoadParam(LoadParam&& other) noexcept { *this = std::move(other); }
  LoadParam& operator=(LoadParam&& other) noexcept {
    if (this != &other) {
      Reset();
      m_value = std::exchange(other.m_value, nullptr);
      m_type = std::exchange(other.m_type, nullptr);
      m_deleter = std::move(other.m_deleter);
      other.m_deleter = nullptr;
    }
    return *this;
  }
  LoadParam(const LoadParam&) = delete;
  LoadParam& operator=(const LoadParam&) = delete;
  ~LoadParam() { Reset(); }

  // A new value owned by the parameter.
  template <typename V, typename... Args>
  static LoadParam Make(Args&&... args) {
    return Adopt(new V(std::forward<Args>(args)...), [](V* value) { delete value; });
  }
  // Takes over a value with its own deleter.
  template <typename V, typename D>
  static LoadParam Adopt(V* value, D deleter) {
    LoadParam param;
    param.m_value = value;
    param.m_type = &typeid(V);
    if (value) param.m_deleter = [deleter](void* p) mutable { deleter(static_cast<V*>(p)); };
    return param;
  }
  // Points at a value kept alive elsewhere; nothing is freed.
  template <typename V>
  static LoadParam Borrow(V* value) {
    LoadParam param;
    param.m_value = value;
    param.m_type = &typeid(V);
    return param;
  }

  bool HasValue() const { return m_value != nullptr; }
  bool IsOwned() const { return static_cast<bool>(m_deleter); }
  // The value when it is one of type V; null otherwise.
  template <typename V>
  V* Get() const {
    return (m_value && *m_type == typeid(V)) ? static_cast<V*>(m_value) : nullptr;
  }

 private:
  void Reset() {
    if (m_deleter && m_value) m_deleter(m_value);
    m_value = nullptr;
    m_type = nullptr;
    m_deleter = nullptr;
  }

  void* m_value = nullptr;
  const std::type_info* m_type = nullptr;
  Deleter m_deleter;
};
