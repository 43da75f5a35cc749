#pragma once

#include <atomic>
#include <cstdint>

// Program-wide words shared between the game loop, the power-polling thread
// and the script bindings.

// Set once a script asks to quit; never cleared.
extern std::atomic<bool> g_QuitRequested;

// Written only by the power-polling thread: the power source (1 mains,
// 0 battery, other values unknown) and the battery percentage (-1 on mains).
// Both read 0 before the first poll.
extern std::atomic<int32_t> g_PowerSource;
extern std::atomic<int32_t> g_BatteryPercent;

// Frames per second as the window framework measures it, updated every frame.
extern std::atomic<float> g_FramesPerSecond;

// The processor count every subsystem shares, read once from the system.
// More than one selects the threaded song clock; the game loop and the song
// manager must agree, so both ask here. Tests may override it.
int ProgramProcessorCount();
void SetProgramProcessorCount(int count);  // 0 returns to the system's count
