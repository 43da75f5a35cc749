#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform::sys {

enum class ThreadPriority { Lowest, Normal, AboveNormal };

// A thread with a stop flag. The body polls stopRequested() and returns;
// the thread is never terminated from outside. Destruction stops and joins.
class Thread {
 public:
  using Body = std::function<void(const std::atomic<bool>& stopRequested)>;

  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void Start(Body body);
  void RequestStop() { m_stop.store(true); }
  void Join();
  bool IsRunning() const { return m_thread.joinable(); }

  // Best effort: silently does nothing when the system refuses.
  void SetPriority(ThreadPriority priority);
  void PinToAllowedCpu(int nth);

 private:
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_tid{0};
};

// Best effort, for the calling thread: the nth processor of the process's
// affinity mask (0 is the first allowed one). Does nothing when nth is out of range.
void PinCurrentThreadToAllowedCpu(int nth);
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform::sys
