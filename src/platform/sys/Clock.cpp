/*
 * Reads the steady clock in whole microseconds, derives seconds from that count, and puts the
 * calling thread to sleep for at least the given time.
 */
#include "platform/sys/Clock.h"

#include <chrono>
#include <thread>

namespace platform::sys {

int64_t NowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

double NowSeconds() { return static_cast<double>(NowMicroseconds()) * 1e-6; }

void sleep_ms(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform::sys
