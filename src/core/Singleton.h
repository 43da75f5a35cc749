#pragma once

#include <atomic>
#include <utility>

// The life cycle every manager shares: CreateInstance makes the one instance
// (or gives the one that exists), GetInstance gives it or null, and
// DeleteInstance frees it. Nothing is made on first use, so a call that comes
// during or after teardown gets null and never brings a manager back.
//
// DeleteInstance clears the instance before the destructor runs: whatever
// the destructor sets off (components freed, a Lua state closed) already
// sees no manager. The pointer is atomic because other threads read some
// managers (the song thread reaches the audio manager); creating and
// deleting stay on the main thread.
//
// A manager derives from Singleton<Manager>; one with a private constructor
// befriends Singleton<Manager>.
template <typename T>
class Singleton {
 public:
  template <typename... Args>
  static T* CreateInstance(Args&&... args) {
    if (T* existing = s_instance.load()) return existing;
    T* made = new T(std::forward<Args>(args)...);
    s_instance.store(made);
    return made;
  }
  static T* GetInstance() { return s_instance.load(); }
  static void DeleteInstance() { delete s_instance.exchange(nullptr); }

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  static inline std::atomic<T*> s_instance{nullptr};
};
