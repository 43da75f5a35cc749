#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::sys {

// AboveNormal is the lowest real-time (first-in, first-out) priority where
// the system allows it, else a nice value of -5; Lowest is nice 10.
enum class ThreadPriority { Lowest, Normal, AboveNormal };

// A thread with a stop flag. The body polls stopRequested() and returns;
// the thread is never terminated from outside. Destruction stops and joins.
// A body that waits between rounds waits with WaitForStop, which a stop
// request ends at once.
class Thread {
 public:
  using Body = std::function<void(const std::atomic<bool>& stopRequested)>;

  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Throws std::system_error when the thread cannot be started.
  void Start(Body body);
  void RequestStop();
  // Blocks for at most `seconds`; true as soon as a stop is requested.
  bool WaitForStop(double seconds);
  void Join();
  bool IsRunning() const { return m_thread.joinable(); }

  // Best effort: silently does nothing when the system refuses.
  void SetPriority(ThreadPriority priority);
  void PinToAllowedCpu(int nth);

 private:
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::mutex m_stopMutex;
  std::condition_variable m_stopSignal;
  std::atomic<int> m_tid{0};
};

// A new thread running body. Like std::thread, it throws std::system_error
// when the system has no thread to give.
std::thread LaunchThread(std::function<void()> body);
// For tests: the next `count` thread starts fail as if the system had no
// thread left.
void RefuseNextThreadStarts(int count);

// Best effort, for the calling thread: the nth processor of the process's
// affinity mask (0 is the first allowed one). Does nothing when nth is out of range.
void PinCurrentThreadToAllowedCpu(int nth);
void SetCurrentThreadPriority(ThreadPriority priority);
// Tells the processor that the calling thread is spinning on a condition.
void SpinPause();
// Best effort, for the calling thread: its sleeps end as close to the time
// asked as the system can make them (the least timer slack).
void UseFinestTimerSlack();

}  // namespace platform::sys
