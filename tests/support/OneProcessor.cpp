/*
 * Saves the calling thread's processor mask, narrows it to the lowest processor allowed there, and
 * puts the saved mask back on destruction if the narrowing worked.
 */
#include "support/OneProcessor.h"

namespace qortest {

OneProcessor::OneProcessor() {
  m_saved = sched_getaffinity(0, sizeof(m_mask), &m_mask) == 0;
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (m_saved && CPU_ISSET(cpu, &m_mask)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  m_applied = m_saved && sched_setaffinity(0, sizeof(one), &one) == 0;
}

OneProcessor::~OneProcessor() {
  if (m_applied) sched_setaffinity(0, sizeof(m_mask), &m_mask);
}

}  // namespace qortest
