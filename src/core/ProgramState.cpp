/*
 * Holds the atomic words that threads share, and takes the processor count from an override or
 * else from the system.
 */
#include "core/ProgramState.h"

#include "platform/sys/Processors.h"

std::atomic<bool> g_QuitRequested{false};
std::atomic<int32_t> g_PowerSource{0};
std::atomic<int32_t> g_BatteryPercent{0};
std::atomic<float> g_FramesPerSecond{0.0f};

namespace {
std::atomic<int> g_processorOverride{0};
}

int ProgramProcessorCount() {
  int forced = g_processorOverride.load();
  if (forced > 0) return forced;
  static const int systemCount = platform::sys::ProcessorCount();
  return systemCount;
}

// Negative counts are stored as 0, so they drop the override too.
void SetProgramProcessorCount(int count) { g_processorOverride.store(count > 0 ? count : 0); }
