/*
 * Keeps one timer behind a file-level pointer, made on first request and nulled after deletion.
 */
#include "core/TimeManager.h"

namespace {
TimeManager* g_timeManager = nullptr;
}

TimeManager* TimeManager::GetInstance() {
  if (!g_timeManager) g_timeManager = new TimeManager();
  return g_timeManager;
}

void TimeManager::DeleteInstance() {
  delete g_timeManager;
  g_timeManager = nullptr;
}
