-- The game's shared state and helpers: the stack of screens the player is in,
-- the milestones, the frame step with the pause screen, the music, the
-- on-screen texts and the player's figure. Listed before the screens and the
-- flow in ScriptConfig.xml, it defines the global table Game and ends.

Game = {
  seed = 1234,           -- the level's world seed: one seed, one level
  levelRooms = 5,        -- rooms of a level, the final field and the boss room included
  playerHealth = 10,
  states = {},           -- the screens entered, the innermost last
  pausable = false,      -- whether the pause action opens the pause screen now
  paused = false,
  songs = {},            -- song indices by name
  frames = 0,            -- frames the game's flow has waited
}

-- Action slots of the player's action map.
Game.ACTION_PAUSE = 7

-- ---- the stack of screens

function Game.push(name)
  table.insert(Game.states, name)
end

function Game.pop()
  table.remove(Game.states)
end

function Game.state()
  return Game.states[#Game.states]
end

-- A step of the game the player has reached, with the frame, on the console
-- (forced past the debug filter), so that a transcript shows the way through
-- the game.
function Game.milestone(name)
  QorDebug.print("Milestone: " .. name .. " at frame " .. Game.frames, true)
end

local function nextFrame()
  QorScript.waitFrames(1)
  Game.frames = Game.frames + 1
end

-- ---- frames

-- One frame; while the game may be paused, the pause action opens the pause
-- screen, which returns when the player resumes.
function Game.frame()
  nextFrame()
  if Game.pausable and not Game.paused and QorScript.getPausePress() then
    Pause.run()
  end
end

-- Frames until `seconds` of game time have passed (none while paused).
function Game.waitSeconds(seconds)
  local left = seconds
  while left > 0 do
    Game.frame()
    left = left - QorScript.getTimeElapsed()
  end
end

-- Frames until the running screen fade ends.
function Game.waitFade()
  while QorGfx.getFadeState() do
    nextFrame()
  end
end

-- True when the confirm keys were just pressed.
function Game.confirmPressed()
  return QorUtils.getConfirmKey() == 1
end

-- ---- texts

local SCREEN_W, SCREEN_H = 640, 480

function Game.screenSize()
  local w, h = QorGfx.getResolution()
  if not w or w <= 0 then
    return SCREEN_W, SCREEN_H
  end
  return w, h
end

-- A text centred on x (its box is `width` wide), in the colour given.
function Game.text(font, message, x, y, r, g, b)
  local text = QorGfx.createText(font, message, x, y)
  QorGfx.setTextColor(text, r or 1, g or 1, b or 1)
  QorGfx.setDropShadow(text)
  return text
end

function Game.destroyTexts(texts)
  for _, text in pairs(texts) do
    QorGfx.destroyText(text)
  end
end

-- ---- music

local soundBank = nil

-- The game's music banks, loaded once; false without audio.
local function musicBank()
  if soundBank == nil then
    local waves = QorAudio.addWaveBank("Assets/Audio/MusicWaves.xwb", 0)
    local sounds = QorAudio.addSoundBank("Assets/Audio/MusicSounds.xsb")
    soundBank = (waves and waves >= 0 and sounds and sounds >= 0) and sounds or false
  end
  return soundBank
end

-- Plays a song of Assets/Songs from its first layer; the song playing before
-- stops. Without audio nothing plays and the game goes on.
function Game.playSong(name)
  local bank = musicBank()
  if not bank or Game.song == name then
    return
  end
  local song = Game.songs[name]
  if not song then
    song = QorAudio.loadSong("Assets/Songs/" .. name .. ".xml", bank)
    if not song or song < 0 then
      return
    end
    Game.songs[name] = song
  end
  if Game.song then
    QorAudio.stopLayers()
  end
  QorAudio.playLayers(song)
  Game.song = name
end

-- The next layer of the playing song comes in at the next phase.
function Game.climbMusic()
  if Game.song then
    QorAudio.addLayer()
  end
end

-- ---- the player's figure

-- The player, made once. Its action map is the one every input poll reads,
-- so the title screen needs it too (hidden there).
function Game.ensurePlayer()
  QorPlayer.createPlayer()
  speedMod = 1.0
end

function Game.showPlayer(visible)
  QorPlayer.showPlayer(visible)
end

-- Distance in the ground plane.
function Game.distance(ax, az, bx, bz)
  local dx, dz = ax - bx, az - bz
  return math.sqrt(dx * dx + dz * dz)
end

-- Fades out, runs `change`, fades back in.
function Game.fadeThrough(seconds, change)
  QorGfx.fadeOut(seconds, 0, 0, 0)
  Game.waitFade()
  change()
  QorGfx.fadeIn(seconds)
end
