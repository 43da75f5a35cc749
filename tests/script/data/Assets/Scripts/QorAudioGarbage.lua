-- Calls every QorAudio function with no arguments and with arguments of
-- every wrong kind. No call may raise a Lua error (or crash the engine).
dofile("Assets/Scripts/GarbageCalls.o")
local names = {
  "loadSong", "removeSong", "playLayers", "stopLayers", "pauseSong", "unpauseSong", "addLayer",
  "removeLayer", "goToLayer", "getCurrentLayer", "getTimePerBeat", "getBeatProximity",
  "getBeatsToMeasure", "getBeatsPerPhase", "getSongInfo", "getSteps", "getStepsSoonerThan",
  "getStepData", "getStepProximity", "getPastProximity", "removeClosestStep", "playTrackerSound",
  "makeCuePlayer", "controlCuePlayer", "playManagedCue", "addSoundBank", "addWaveBank",
  "removeSoundBank", "removeWaveBank", "fadeMusic", "isMusicFading", "setMusicVolume",
  "setSoundVolume", "setVolume", "setGlobalVariable",
}

-- Light user data that is no cue player, and a cue player already destroyed.
local _, stepList = QorAudio.getSteps(0, 0, 255)
local destroyed = QorAudio.makeCuePlayer("Loop")
QorAudio.controlCuePlayer(destroyed, 4)

local huge, nan = 1e300, 0 / 0
local argumentSets = {
  { n = 0 },
  { n = 4 },  -- four nils
  { n = 4, "text", "text", "text", "text" },
  { n = 4, "-7", " 3 ", "9e99", "0x10" },
  { n = 4, {}, {}, {}, {} },
  { n = 4, true, false, true, false },
  { n = 4, print, print, print, print },
  { n = 4, coroutine.create(function() end), coroutine.create(function() end), 1, 1 },
  { n = 4, -1, -1, -1, -1 },
  { n = 4, huge, -huge, nan, 1 / 0 },
  { n = 4, -huge, nan, huge, -1 / 0 },
  { n = 4, stepList, 5, stepList, stepList },
  { n = 4, destroyed, 0, nan, huge },
  { n = 4, destroyed, 6, huge, destroyed },
  { n = 6, "GLOBAL", nan, 3, 4, 5, 6 },
}

callWithGarbage("QorAudio", names, argumentSets)
