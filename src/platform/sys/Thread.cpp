/*
 * Runs a body on a std::thread with a stop flag, and sets scheduling priority and processor
 * affinity through Linux calls. Start hands the flag to the body, which must return by itself;
 * RequestStop sets it and wakes WaitForStop, and Join waits for the end. The new thread stores its
 * kernel id in m_tid before the body runs, because SetPriority works on that id, while pinning
 * goes through the pthread handle.
 */
#include "platform/sys/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

namespace platform::sys {
namespace {

int NiceFor(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Normal: break;
  }
  return 0;
}

std::atomic<int> g_refusedStarts{0};

int CurrentTid() { return static_cast<int>(syscall(SYS_gettid)); }

// Above normal is the lowest real-time priority where the system allows it:
// woken from a sleep, such a thread runs at once however busy its processor
// is, where a raised nice value still waits its turn behind the others.
bool UseLowestRealtimePriority(int tid) {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  return sched_setscheduler(static_cast<pid_t>(tid), SCHED_FIFO, &param) == 0;
}

void SetPriorityOf(int tid, ThreadPriority priority) {
  // Both calls below take 0 for the calling thread, so an id not yet published would change the
  // caller instead.
  if (tid == 0) return;
  if (priority == ThreadPriority::AboveNormal && UseLowestRealtimePriority(tid)) return;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(priority));
}

bool NthAllowedCpu(int nth, int& cpu) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (nth < 0 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return false;
  int seen = 0;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (!CPU_ISSET(i, &allowed)) continue;
    // With processors 2, 3 and 6 allowed, nth 1 passes over 2 at seen 0 and picks 3.
    if (seen++ == nth) {
      cpu = i;
      return true;
    }
  }
  return false;
}

void PinTo(pthread_t thread, int nth) {
  int cpu = 0;
  if (!NthAllowedCpu(nth, cpu)) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  (void)pthread_setaffinity_np(thread, sizeof(one), &one);
}

}  // namespace

Thread::~Thread() {
  RequestStop();
  Join();
}

void Thread::Start(Body body) {
  // Waits for an earlier body without asking it to stop; assigning to a std::thread that is still
  // joinable would terminate the program.
  Join();
  m_stop.store(false);
  m_tid.store(0);
  m_thread = LaunchThread([this, body = std::move(body)] {
    m_tid.store(CurrentTid());
    body(m_stop);
  });
}

void Thread::RequestStop() {
  {
    // Without the lock the store could fall between a waiter's check of the flag and its sleep;
    // the notification would be lost and the wait would run its full time.
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_stop.store(true);
  }
  m_stopSignal.notify_all();
}

bool Thread::WaitForStop(double seconds) {
  std::unique_lock<std::mutex> lock(m_stopMutex);
  return m_stopSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stop.load(); });
}

std::thread LaunchThread(std::function<void()> body) {
  // A failed exchange reloads refused, so starts racing for the last refusal use it once and the
  // loop never takes the count below 0.
  for (int refused = g_refusedStarts.load(); refused > 0;) {
    if (g_refusedStarts.compare_exchange_weak(refused, refused - 1))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread start refused");
  }
  return std::thread(std::move(body));
}

void RefuseNextThreadStarts(int count) { g_refusedStarts.store(count); }

void Thread::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void Thread::SetPriority(ThreadPriority priority) {
  // The thread publishes its id first thing; wait briefly for it.
  for (int i = 0; i < 1000 && m_thread.joinable() && m_tid.load() == 0; ++i) std::this_thread::yield();
  SetPriorityOf(m_tid.load(), priority);
}

void Thread::PinToAllowedCpu(int nth) {
  if (m_thread.joinable()) PinTo(m_thread.native_handle(), nth);
}

void PinCurrentThreadToAllowedCpu(int nth) { PinTo(pthread_self(), nth); }

void SetCurrentThreadPriority(ThreadPriority priority) { SetPriorityOf(CurrentTid(), priority); }

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void UseFinestTimerSlack() { (void)prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }  // 0 would mean the default

}  // namespace platform::sys
