-- The beat judgement: a press of a beat action is judged against the current
-- song's step lists. "Low Beat" answers the kick's step channel, "Mid Beat"
-- the snare's and "High Beat" the hi-hat's (channels 0, 1 and 2 of the
-- game's songs). A press within hitWindow seconds of a step of its channel
-- is a hit, up to missWindow seconds before one early and after one late;
-- farther from every step it is a miss. A step counts once: a hit, early or
-- late press uses it up.
--
-- Listed in ScriptConfig.xml before the game's scripts, it defines the
-- global table BeatJudge and ends.

BeatJudge = {
  HIT = "hit",
  EARLY = "early",
  LATE = "late",
  MISS = "miss",
  LOW = 0,  -- the step channel of each beat action
  MID = 1,
  HIGH = 2,
  hitWindow = 0.07,  -- seconds either side of a step
  missWindow = 0.16,
}

-- Any step value counts (0 is no step).
local LOWEST_STEP, HIGHEST_STEP = 1, 255

-- The press's offset in seconds from the nearest step of the channel:
-- negative while that step is still to come, positive once it has passed.
-- Nil when no song plays or no step lies within half a beat. Without audio
-- the queries answer nothing, which counts as no song.
function BeatJudge.offset(channel)
  local beat = QorAudio.getTimePerBeat(-1)
  if not beat or beat <= 0 then
    return nil
  end
  local proximity = QorAudio.getStepProximity(channel, LOWEST_STEP, HIGHEST_STEP)
  if not proximity or proximity >= 1 or proximity <= -1 then
    return nil
  end
  return -proximity * beat * 0.5
end

-- The verdict of a press on the channel now, and its offset (nil when no
-- step was near).
function BeatJudge.judge(channel)
  local offset = BeatJudge.offset(channel)
  if offset == nil or math.abs(offset) > BeatJudge.missWindow then
    return BeatJudge.MISS, offset
  end
  QorAudio.removeClosestStep(channel, LOWEST_STEP, HIGHEST_STEP)
  if math.abs(offset) <= BeatJudge.hitWindow then
    return BeatJudge.HIT, offset
  elseif offset < 0 then
    return BeatJudge.EARLY, offset
  end
  return BeatJudge.LATE, offset
end

local function judgeIfPressed(state, channel)
  if state == 1 then
    return (BeatJudge.judge(channel))
  end
  return nil
end

-- The verdicts for "Low Beat", "Mid Beat" and "High Beat" from their action
-- states (QorScript.getBeatUpdate: 1 just pressed); nil for an action that
-- was not just pressed.
function BeatJudge.judgePresses(low, mid, high)
  return judgeIfPressed(low, BeatJudge.LOW), judgeIfPressed(mid, BeatJudge.MID), judgeIfPressed(high, BeatJudge.HIGH)
end
