#include "Factory/ComponentManager.h"
#include "audio/AudioManager.h"
#include "audio/CCuePlayer.h"
#include "audio/SongManager.h"
#include "core/BeatEventQueue.h"
#include "script/Bindings.h"
#include "script/ScriptModules.h"

#include <algorithm>
#include <array>
#include <deque>

// QorAudio: songs and their beat clock, step lists, XACT banks, cue players,
// category volumes and the music fade. Song, bank, slot and layer arguments
// are indices truncated toward zero; an index out of range does nothing.
namespace {

SongManager* Songs() { return SongManager::GetInstance(); }
AudioManager* Audio() { return AudioManager::GetInstance(); }

// ---- step-list slots ----

// The three slots that getSteps and getStepsSoonerThan fill and getStepData
// empties; slot n holds steps of the current song's step list n. getSteps
// hands the slot to scripts as an object.
struct StepSlot : script::ScriptObject {
  std::deque<StepEntry> steps;
};
std::array<StepSlot, 3> g_stepSlots;

// The slot an argument names; null for any other number.
StepSlot* ArgSlot(lua_State* L, int index, int32_t* slotNumber) {
  const int32_t slot = script::ArgInt(L, index);
  if (slot < 0 || slot >= static_cast<int32_t>(g_stepSlots.size())) return nullptr;
  *slotNumber = slot;
  return &g_stepSlots[static_cast<size_t>(slot)];
}

// A beat-map value bound, taken as a byte like the step values it is
// compared with: 256 reads as 0 and -1 as 255.
uint8_t ArgStepValue(lua_State* L, int index) { return static_cast<uint8_t>(script::ArgInt(L, index)); }

void FillSlot(StepSlot& slot, const std::vector<StepEntry>& steps) { slot.steps.assign(steps.begin(), steps.end()); }

// ---- songs ----

// Bank and song indices are signed in scripts: a failure (-1) stays -1.
void PushIndex(lua_State* L, int32_t index) { script::PushNumber(L, index); }

// A sound bank that isn't there (such as the -1 of a failed addSoundBank)
// finds none of the song's cues: the song loads and its beat clock runs
// silently, so a game without audio still has its beats.
int LoadSong(lua_State* L) {
  const std::string name = script::ArgString(L, 1);
  const auto soundBank = static_cast<uint32_t>(script::ArgInt(L, 2));
  const int32_t song = Songs()->LoadSong(name, soundBank);
  // Every song's beats reach the main thread through the beat-event queue;
  // the song manager ignores index -1.
  Songs()->Subscribe(song, PostEvent, SONG_EVENT_BEAT);
  PushIndex(L, song);
  return 1;
}

int RemoveSong(lua_State* L) {
  Songs()->RemoveSong(script::ArgInt(L, 1));
  return 0;
}

int PlayLayers(lua_State* L) {
  // A negative index would still stop the current song inside PlaySong.
  const int32_t song = script::ArgInt(L, 1);
  if (song >= 0) Songs()->PlaySong(song);
  return 0;
}

// The transport and layer commands without arguments or results, on the
// current song.
template <auto Operation>
int OnCurrentSong(lua_State*) {
  (Songs()->*Operation)();
  return 0;
}

int GoToLayer(lua_State* L) {
  Songs()->GoToLayer(script::ArgInt(L, 1));
  return 0;
}

int GetCurrentLayer(lua_State* L) {
  script::PushNumber(L, Songs()->GetBeatState(script::ArgInt(L, 1)).layer);
  return 1;
}

int GetTimePerBeat(lua_State* L) {
  script::PushNumber(L, Songs()->GetBeatState(script::ArgInt(L, 1)).beatTime);
  return 1;
}

int GetBeatProximity(lua_State* L) {
  script::PushNumber(L, Songs()->GetBeatProximity(script::ArgInt(L, 1)));
  return 1;
}

int64_t BeatsPerPhase(const SongInfo& info) { return static_cast<int64_t>(info.beatsPerBar) * info.barsPerPhase; }

// Beats left in the phase; 0 when the counters stand past its end (as they
// do before the song's first beat). Scripts call it every frame, so it reads
// the counters alone, at one moment, and copies no info strings.
int GetBeatsToMeasure(lua_State* L) {
  const PhasePosition at = Songs()->GetPhasePosition(script::ArgInt(L, 1));
  const int64_t perPhase = static_cast<int64_t>(at.beatsPerBar) * at.barsPerPhase;
  const int64_t done = static_cast<int64_t>(at.bar) * at.beatsPerBar + at.beat;
  script::PushNumber(L, static_cast<double>(done <= perPhase ? perPhase - done : 0));
  return 1;
}

int GetBeatsPerPhase(lua_State* L) {
  script::PushNumber(L, static_cast<double>(BeatsPerPhase(Songs()->GetSongInfo(script::ArgInt(L, 1)))));
  return 1;
}

int GetSongInfo(lua_State* L) {
  const SongInfo info = Songs()->GetSongInfo(script::ArgInt(L, 1));
  script::PushString(L, info.title);
  script::PushString(L, info.author);
  script::PushString(L, info.genre);
  return 3;
}

// ---- steps ----

// A slot outside 0 to 2 leaves every slot as it is and gives the empty
// slot's results.
int GetSteps(lua_State* L) {
  int32_t id = 0;
  StepSlot* slot = ArgSlot(L, 1, &id);
  if (!slot) {
    script::PushNumber(L, 0);
    lua_pushnil(L);
    return 2;
  }
  FillSlot(*slot, Songs()->GetSteps(id, ArgStepValue(L, 2), ArgStepValue(L, 3)));
  script::PushNumber(L, static_cast<double>(slot->steps.size()));
  // For scripts that keep the slot; no binding reads it, and it is no
  // component to any binding that takes one.
  script::PushObject(L, slot);
  return 2;
}

int GetStepsSoonerThan(lua_State* L) {
  int32_t id = 0;
  StepSlot* slot = ArgSlot(L, 1, &id);
  if (!slot) {
    script::PushNumber(L, 0);
    return 1;
  }
  FillSlot(*slot, Songs()->GetStepsSoonerThan(id, script::ArgFloat(L, 2), ArgStepValue(L, 3), ArgStepValue(L, 4)));
  script::PushNumber(L, static_cast<double>(slot->steps.size()));
  return 1;
}

// The time is the one stored when the slot was filled.
int GetStepData(lua_State* L) {
  int32_t id = 0;
  StepSlot* slot = ArgSlot(L, 1, &id);
  StepEntry entry;
  if (slot && !slot->steps.empty()) {
    entry = slot->steps.front();
    slot->steps.pop_front();
  }
  script::PushNumber(L, entry.time);
  script::PushNumber(L, entry.value);
  return 2;
}

int GetStepProximity(lua_State* L) {
  script::PushNumber(L, Songs()->GetStepProximity(script::ArgInt(L, 1), ArgStepValue(L, 2), ArgStepValue(L, 3)));
  return 1;
}

int GetPastProximity(lua_State* L) {
  script::PushNumber(L, Songs()->GetPastProximity(script::ArgInt(L, 1), ArgStepValue(L, 2), ArgStepValue(L, 3)));
  return 1;
}

int RemoveClosestStep(lua_State* L) {
  Songs()->RemoveClosestStep(script::ArgInt(L, 1), ArgStepValue(L, 2), ArgStepValue(L, 3));
  return 0;
}

int PlayTrackerSound(lua_State* L) {
  Songs()->PlayTrackerSound(script::ArgFloat(L, 1));
  return 0;
}

// ---- cue players ----

CCuePlayer* ArgCuePlayer(lua_State* L, int index) {
  return script::ArgActiveComponent<CCuePlayer>(L, index, CT_CUEPLAYER);
}

// The player, or nil when none could be made or no sound bank has the cue;
// a player without its cue is destroyed again rather than handed out.
int MakeCuePlayer(lua_State* L) {
  CCuePlayerArgList record;
  record.cueName = script::ArgString(L, 1);
  ComponentManager* components = ComponentManager::GetInstance();
  if (!components) return 0;
  auto* player = dynamic_cast<CCuePlayer*>(components->CreateComponent(&record));
  if (player && player->SetCue(record.cueName) != kCuePlayerOk) {
    components->DestroyComponent(player);
    player = nullptr;
  }
  script::PushComponent(L, player);
  return 1;
}

int ControlCuePlayer(lua_State* L) {
  CCuePlayer* player = ArgCuePlayer(L, 1);
  if (!player) return 0;
  bool isPlaying = false;
  if (!player->Control(script::ArgInt(L, 2), script::ArgFloat(L, 3), &isPlaying)) return 0;
  script::PushBool(L, isPlaying);
  return 1;
}

int PlayManagedCue(lua_State* L) {
  Audio()->PlayManagedCue(script::ArgString(L, 1));
  return 0;
}

// ---- banks ----

int AddSoundBank(lua_State* L) {
  PushIndex(L, Audio()->AddSoundBank(script::ArgString(L, 1)));
  return 1;
}

// Waits for the wave banks to be ready, but not for ever: a bank that is
// still not ready after the audio manager's bound is removed again and the
// result is -1.
int AddWaveBank(lua_State* L) {
  const bool streaming = script::ArgInt(L, 2) == 1;
  PushIndex(L, Audio()->AddWaveBankAndWait(script::ArgString(L, 1), streaming, AudioManager::kWaveBankWaitMs));
  return 1;
}

int RemoveSoundBank(lua_State* L) {
  const int32_t bank = script::ArgInt(L, 1);
  if (bank >= 0) Audio()->RemoveSoundBank(static_cast<uint32_t>(bank));
  return 0;
}

int RemoveWaveBank(lua_State* L) {
  const int32_t bank = script::ArgInt(L, 1);
  if (bank >= 0) Audio()->RemoveWaveBank(static_cast<uint32_t>(bank));
  return 0;
}

// ---- volumes, variables and the music fade ----

// Target level first, then the duration; a third argument is ignored.
int FadeMusic(lua_State* L) {
  Audio()->FadeMusic(script::ArgFloat(L, 2), script::ArgFloat(L, 1), nullptr);
  return 0;
}

int IsMusicFading(lua_State* L) {
  script::PushBool(L, Audio()->IsMusicFading());
  return 1;
}

void SetVolumes(std::initializer_list<const char*> categories, float volume) {
  for (const char* category : categories) Audio()->SetVolume(category, volume);
}

int SetMusicVolume(lua_State* L) {
  SetVolumes({"Music"}, script::ArgFloat(L, 1));
  return 0;
}

int SetSoundVolume(lua_State* L) {
  SetVolumes({"SFX", "Speech"}, script::ArgFloat(L, 1));
  return 0;
}

int SetVolume(lua_State* L) {
  const std::string category = script::ArgString(L, 1);
  const float volume = script::ArgFloat(L, 2);
  if (category == "GLOBAL") {
    SetVolumes({"Default", "SFX", "Music", "Speech"}, volume);
  } else {
    Audio()->SetVolume(category, volume);
  }
  return 0;
}

int SetGlobalVariable(lua_State* L) {
  Audio()->SetGlobalVariable(script::ArgString(L, 1), script::ArgFloat(L, 2));
  return 0;
}

// The bindings act only while the song and audio managers exist (from
// before the start-up scripts until after the shut-down script); otherwise
// they return no values.
template <lua_CFunction Binding>
int WhileAudioRuns(lua_State* L) {
  return Songs() && Audio() ? Binding(L) : 0;
}

const luaL_Reg kFunctions[] = {
    {"loadSong", WhileAudioRuns<LoadSong>},
    {"removeSong", WhileAudioRuns<RemoveSong>},
    {"playLayers", WhileAudioRuns<PlayLayers>},
    {"stopLayers", WhileAudioRuns<OnCurrentSong<&SongManager::StopLayers>>},
    {"pauseSong", WhileAudioRuns<OnCurrentSong<&SongManager::PauseSong>>},
    {"unpauseSong", WhileAudioRuns<OnCurrentSong<&SongManager::UnpauseSong>>},
    {"addLayer", WhileAudioRuns<OnCurrentSong<&SongManager::AddLayer>>},
    {"removeLayer", WhileAudioRuns<OnCurrentSong<&SongManager::RemoveLayer>>},
    {"goToLayer", WhileAudioRuns<GoToLayer>},
    {"getCurrentLayer", WhileAudioRuns<GetCurrentLayer>},
    {"getTimePerBeat", WhileAudioRuns<GetTimePerBeat>},
    {"getBeatProximity", WhileAudioRuns<GetBeatProximity>},
    {"getBeatsToMeasure", WhileAudioRuns<GetBeatsToMeasure>},
    {"getBeatsPerPhase", WhileAudioRuns<GetBeatsPerPhase>},
    {"getSongInfo", WhileAudioRuns<GetSongInfo>},
    {"getSteps", WhileAudioRuns<GetSteps>},
    {"getStepsSoonerThan", WhileAudioRuns<GetStepsSoonerThan>},
    {"getStepData", WhileAudioRuns<GetStepData>},
    {"getStepProximity", WhileAudioRuns<GetStepProximity>},
    {"getPastProximity", WhileAudioRuns<GetPastProximity>},
    {"removeClosestStep", WhileAudioRuns<RemoveClosestStep>},
    {"playTrackerSound", WhileAudioRuns<PlayTrackerSound>},
    {"makeCuePlayer", WhileAudioRuns<MakeCuePlayer>},
    {"controlCuePlayer", WhileAudioRuns<ControlCuePlayer>},
    {"playManagedCue", WhileAudioRuns<PlayManagedCue>},
    {"addSoundBank", WhileAudioRuns<AddSoundBank>},
    {"addWaveBank", WhileAudioRuns<AddWaveBank>},
    {"removeSoundBank", WhileAudioRuns<RemoveSoundBank>},
    {"removeWaveBank", WhileAudioRuns<RemoveWaveBank>},
    {"fadeMusic", WhileAudioRuns<FadeMusic>},
    {"isMusicFading", WhileAudioRuns<IsMusicFading>},
    {"setMusicVolume", WhileAudioRuns<SetMusicVolume>},
    {"setSoundVolume", WhileAudioRuns<SetSoundVolume>},
    {"setVolume", WhileAudioRuns<SetVolume>},
    {"setGlobalVariable", WhileAudioRuns<SetGlobalVariable>},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorAudioFunctions() { return kFunctions; }
