#pragma once

#include <pthread.h>

namespace platform::sys {

// A mutex with priority inheritance: while a higher-priority thread (the
// real-time song thread) waits for it, its holder runs at that priority, so
// a holder the scheduler has set aside on a busy machine can't keep the
// waiter for a whole time slice. For std::lock_guard and std::unique_lock.
class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();
  bool try_lock();

 private:
  pthread_mutex_t m_mutex;
};

}  // namespace platform::sys
