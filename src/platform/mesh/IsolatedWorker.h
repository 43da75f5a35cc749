#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::mesh {

// Runs a function over bytes in a helper process, so that a fault inside it
// (a library that crashes or runs out of memory on a broken file) costs the
// helper and not the game. The helper is forked at the first request, serves
// requests one after another over a socket, and is forked again after it
// died or served many requests (the library's leaks stay bounded). It exits
// with the game. Requests from several threads are served in turn.
class IsolatedWorker {
 public:
  using Work = std::string (*)(std::string_view request);
  explicit IsolatedWorker(Work work) : m_work(work) {}
  ~IsolatedWorker();
  IsolatedWorker(const IsolatedWorker&) = delete;
  IsolatedWorker& operator=(const IsolatedWorker&) = delete;

  // The work's answer to the request; false when the helper died on it, took
  // longer than timeoutSeconds, or couldn't be started (then *started is
  // false, when given).
  bool Run(std::string_view request, std::string& answer, int timeoutSeconds, bool* started = nullptr);

 private:
  bool Start();
  void Stop();
  bool Exchange(std::string_view request, std::string& answer, int timeoutSeconds, bool& sent);

  Work m_work;
  std::mutex m_mutex;
  pid_t m_pid = -1;
  int m_socket = -1;
  uint32_t m_served = 0;
};

}  // namespace platform::mesh
