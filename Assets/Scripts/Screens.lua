-- The screens around the play: the title with its menu, the controls screen
-- that rebinds the actions, the pause screen and the credits. Each is a table
-- with a run function that returns when the screen is left. Defines them and
-- ends.

local WHITE = {1, 1, 1}
local FOCUS = {1, 0.85, 0.3}

-- A vertical menu: items with focus, moved by the arrow actions and the
-- mouse, chosen with a confirm key or a click. Returns the chosen item's
-- index.
local Menu = {}

local function setFocus(texts, index)
  for i, text in ipairs(texts) do
    local colour = (i == index) and FOCUS or WHITE
    QorGfx.setTextColor(text, colour[1], colour[2], colour[3])
  end
end

-- The arrow action pressed this frame: -1 up, 1 down, 0 none.
local lastVertical = 0
local function menuStep()
  local _, _, up, down = QorPlayer.getArrowKeys()
  local vertical = ((down or 0) > 0.5 and 1 or 0) - ((up or 0) > 0.5 and 1 or 0)
  local step = (vertical ~= lastVertical) and vertical or 0
  lastVertical = vertical
  return step
end

function Menu.choose(texts, x, top, spacing, cursor)
  local index = 1
  local cx, cy = x - 40, top
  QorGfx.setSpritePos(cursor, cx, cy)
  setFocus(texts, index)
  while true do
    Game.frame()
    local step = menuStep()
    if step ~= 0 then
      index = (index - 1 + step) % #texts + 1
      setFocus(texts, index)
    end
    local dx, dy, click = QorScript.getCursorUpdate()
    if dx then
      cx, cy = cx + dx * 8, cy + dy * 8
      QorGfx.setSpritePos(cursor, cx, cy)
      local hovered = math.floor((cy - top) / spacing + 0.5) + 1
      if (dx ~= 0 or dy ~= 0) and hovered >= 1 and hovered <= #texts and hovered ~= index then
        index = hovered
        setFocus(texts, index)
      end
    end
    if Game.confirmPressed() or click == 1 then
      return index
    end
  end
end

-- ---- title

Title = {}

local TITLE_ITEMS = {"Start", "Controls", "Quit"}

-- Returns "start" or "quit".
function Title.run()
  Game.push("title")
  Game.milestone("title")
  QorGfx.fadeOut(0, 0, 0, 0)
  local w = Game.screenSize()
  local x = w / 2 - 60
  local name = Game.text("title", "QORVANE", x - 40, 40, 0.55, 0.8, 1)
  -- The focus-appear effect lays its words out on its own, from a tenth of
  -- the width and a quarter of the height, so only the tagline uses it: it
  -- appears word by word between the name and the menu.
  local tagline = Game.text("default", "a song drives the world", x - 60, 120, 0.7, 0.7, 0.9)
  QorGfx.focusAppear(tagline, 0.8, false, false)
  local items = {}
  for i, label in ipairs(TITLE_ITEMS) do
    items[i] = Game.text("large", label, x, 240 + (i - 1) * 50)
  end
  local cursor = QorGfx.createSprite("cursor", "default", x - 40, 240)
  QorGfx.fadeIn(1.0)
  local choice
  repeat
    choice = TITLE_ITEMS[Menu.choose(items, x, 240, 50, cursor)]
    if choice == "Controls" then
      Controls.run({name, tagline, items[1], items[2], items[3]}, cursor)
    end
  until choice ~= "Controls"
  QorGfx.fadeOut(0.6, 0, 0, 0)
  Game.waitFade()
  QorGfx.destroySprite(cursor)
  Game.destroyTexts(items)
  Game.destroyTexts({name, tagline})
  Game.pop()
  return choice == "Quit" and "quit" or "start"
end

-- ---- controls: the bindings listed, and each beat and walk action rebound

Controls = {}

local REBOUND = {0, 1, 2, 3, 4, 5, 6}  -- Up, Down, Left, Right, Low, Mid and High Beat

-- Waits until the player has bound the action (or cancelled).
local function rebind(prompt, action)
  QorGfx.useJoyMessage(prompt, action, 1, true)
  Game.frame()  -- the confirm press that chose this item is not the new binding
  while not QorUtils.remapControl(action) do
    Game.frame()
  end
end

-- Hides the texts of the screen it was opened from while it runs.
local function showBehind(texts, shown)
  for _, text in ipairs(texts) do
    QorGfx.setTextAlpha(text, shown and 1 or 0)
  end
end

-- Runs over the screen it was opened from, with that screen's cursor.
function Controls.run(behindTexts, cursor)
  Game.push("controls")
  showBehind(behindTexts, false)
  local list = Game.text("small", "", 60, 60)
  QorGfx.setTextBounds(list, 520, 300)
  local prompt = Game.text("default", "", 60, 340, 1, 0.85, 0.3)
  local items = {Game.text("default", "Rebind", 360, 380), Game.text("default", "Defaults", 360, 410),
                 Game.text("default", "Back", 360, 440)}
  while true do
    QorGfx.useJoyMessage(list, 0, 9, false)
    local choice = Menu.choose(items, 360, 380, 30, cursor)
    if choice == 1 then
      for _, action in ipairs(REBOUND) do
        rebind(prompt, action)
        QorGfx.useJoyMessage(list, 0, 9, false)
      end
      QorGfx.setTextMessage(prompt, "")
    elseif choice == 2 then
      QorScript.setInputDefault(0)
    else
      break
    end
  end
  Game.destroyTexts(items)
  Game.destroyTexts({list, prompt})
  showBehind(behindTexts, true)
  Game.pop()
end

-- ---- pause

Pause = {}

local PAUSE_ITEMS = {"Resume", "Controls", "Quit to title"}

-- Stops game time, the music and the camera until the player resumes.
-- Choosing to quit sets Game.quitToTitle; the screen running decides when to
-- leave.
function Pause.run()
  Game.paused = true
  Game.push("pause")
  Game.milestone("paused")
  QorUtils.pauseTimer()
  QorAudio.pauseSong()
  QorGfx.setCameraPause(true)
  QorGfx.setMotionBlur(0.6)
  local w = Game.screenSize()
  local x = w / 2 - 70
  local title = Game.text("title", "Paused", x - 20, 120)
  local items = {}
  for i, label in ipairs(PAUSE_ITEMS) do
    items[i] = Game.text("large", label, x, 220 + (i - 1) * 50)
  end
  local cursor = QorGfx.createSprite("cursor", "default", x - 40, 220)
  while true do
    local choice = PAUSE_ITEMS[Menu.choose(items, x, 220, 50, cursor)]
    if choice == "Controls" then
      Controls.run({title, items[1], items[2], items[3]}, cursor)
    else
      Game.quitToTitle = (choice == "Quit to title")
      break
    end
  end
  QorGfx.destroySprite(cursor)
  Game.destroyTexts(items)
  QorGfx.destroyText(title)
  QorGfx.setMotionBlur(0)
  QorGfx.setCameraPause(false)
  QorAudio.unpauseSong()
  QorUtils.unpauseTimer()
  Game.pop()
  Game.paused = false
  Game.milestone("resumed")
end

-- ---- credits

Credits = {}

local CREDITS_SECONDS = 8
local CREDITS_FIRM_SECONDS = 2  -- a confirm press skips the credits only after these

local CREDIT_LINES = {
  "Qorvane",
  "",
  "Engine, world and music by the Qorvane team",
  "Songs: Halls of the Pulse, Colossus",
  "",
  "Thank you for playing",
}

function Credits.run()
  Game.push("credits")
  Game.milestone("credits")
  Game.showPlayer(false)
  QorWorld.setVisible(false)
  local particles = QorGfx.makeCreditsParticles()
  local texts = {}
  for i, line in ipairs(CREDIT_LINES) do
    texts[i] = Game.text(i == 1 and "title" or "default", line, 80, 80 + (i - 1) * 45)
    QorGfx.setTextTypewriter(texts[i], true)
  end
  QorGfx.fadeIn(1.0)
  local shown = 0
  while shown < CREDITS_SECONDS and not (shown > CREDITS_FIRM_SECONDS and Game.confirmPressed()) do
    Game.frame()
    shown = shown + QorScript.getTimeElapsed()
  end
  QorGfx.fadeOut(1.0, 0, 0, 0)
  Game.waitFade()
  QorPretties.destroyEmitter(particles)
  Game.destroyTexts(texts)
  -- The camera flies back to the player behind the title.
  QorGfx.clearCamera()
  QorGfx.restoreCamera()
  QorWorld.setVisible(true)
  Game.pop()
end
