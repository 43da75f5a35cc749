-- The music demo: loads the demo banks and song, plays it, and marks every
-- fourth pulse on the console for the first 32. The song brings in its next
-- layer at the end of each phase (16 beats). Without audio there is nothing
-- to play: the audio manager has already said why, and the demo ends.
local PULSES_SHOWN = 32
local BEATS_PER_LAYER = 16

local waveBank = QorAudio.addWaveBank("Assets/Audio/DemoWaves.xwb", 0)
local soundBank = QorAudio.addSoundBank("Assets/Audio/DemoSounds.xsb")
if waveBank < 0 or soundBank < 0 then
  return
end

local song = QorAudio.loadSong("Assets/Songs/Demo.xml", soundBank)
if song < 0 then
  QorDebug.print("MusicDemo: the demo song did not load")
  return
end

local title, author = QorAudio.getSongInfo(song)
QorDebug.print("MusicDemo: playing " .. title .. " by " .. author)
QorAudio.playLayers(song)

for pulse = 1, PULSES_SHOWN do
  QorScript.waitForPulse()
  if pulse % 4 == 0 then
    QorDebug.print("pulse " .. pulse)
  end
  if pulse % BEATS_PER_LAYER == 0 then
    QorAudio.addLayer()
  end
end
