#include "platform/sys/Processors.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::printf("Qorvane: %d processors\n", platform::sys::ProcessorCount());
  return 0;
}
