#include "platform/mesh/IsolatedWorker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

// Present under the sanitizers: the helper turns it off, so that a fault
// there is not reported as the program's own.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace platform::mesh {
namespace {

constexpr uint32_t kRequestsPerHelper = 1000;
constexpr uint64_t kMaxMessage = uint64_t{1} << 31;

using Clock = std::chrono::steady_clock;

// ---- whole messages over the socket: a 64-bit length, then the bytes.

bool SendAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SendMessage(int fd, std::string_view message) {
  uint64_t size = message.size();
  return SendAll(fd, &size, sizeof(size)) && SendAll(fd, message.data(), message.size());
}

// Waits for bytes until the deadline (none: forever).
bool ReceiveAll(int fd, void* data, size_t size, const Clock::time_point* deadline) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd waiting{fd, POLLIN, 0};
      int ready = ::poll(&waiting, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
    }
    ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReceiveMessage(int fd, std::string& message, const Clock::time_point* deadline) {
  uint64_t size = 0;
  if (!ReceiveAll(fd, &size, sizeof(size), deadline) || size > kMaxMessage) return false;
  message.resize(size);
  return ReceiveAll(fd, message.data(), message.size(), deadline);
}

// ---- the helper

// Its address space: what it has now and 4 GiB more, so that a file asking
// for billions of vertices fails there instead of exhausting the machine.
// Not under the sanitizers, whose shadow memory needs the whole space.
void LimitMemory() {
  if (__sanitizer_set_death_callback) return;
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) return;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (rlim_t{4} << 30);
  ::setrlimit(RLIMIT_AS, &limit);
}

[[noreturn]] void Serve(int fd, pid_t parent, IsolatedWorker::Work work) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(0);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, SIG_DFL);
  // The library's complaints (and a sanitizer's report of its fault) are not the game's output.
  int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) {
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
  }
  LimitMemory();
  std::string request;
  while (ReceiveMessage(fd, request, nullptr)) {
    std::string answer;
    try {
      answer = work(request);
    } catch (...) {
      ::_exit(2);
    }
    if (!SendMessage(fd, answer)) break;
  }
  ::_exit(0);
}

}  // namespace

IsolatedWorker::~IsolatedWorker() {
  std::lock_guard<std::mutex> lock(m_mutex);
  Stop();
}

bool IsolatedWorker::Start() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    Serve(fds[1], parent, m_work);
  }
  ::close(fds[1]);
  m_pid = child;
  m_socket = fds[0];
  m_served = 0;
  return true;
}

void IsolatedWorker::Stop() {
  if (m_socket >= 0) ::close(m_socket);
  m_socket = -1;
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  m_pid = -1;
}

bool IsolatedWorker::Exchange(std::string_view request, std::string& answer, int timeoutSeconds, bool& sent) {
  sent = SendMessage(m_socket, request);
  if (!sent) return false;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  return ReceiveMessage(m_socket, answer, &deadline);
}

bool IsolatedWorker::Run(std::string_view request, std::string& answer, int timeoutSeconds, bool* started) {
  std::lock_guard<std::mutex> lock(m_mutex);
  answer.clear();
  if (started) *started = true;
  if (m_pid > 0 && m_served >= kRequestsPerHelper) Stop();
  // A helper that died since the last request is replaced once; one that dies
  // on this request has met a file that breaks the work.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (m_pid <= 0 && !Start()) {
      if (started) *started = false;
      return false;
    }
    bool sent = false;
    if (Exchange(request, answer, timeoutSeconds, sent)) {
      ++m_served;
      return true;
    }
    Stop();
    if (sent) return false;
  }
  return false;
}

}  // namespace platform::mesh
