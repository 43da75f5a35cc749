// Cost of a script's call into the engine: Lua loops of a million calls to
// QorAudio.getBeatsToMeasure (on the demo song, playing on the song thread),
// QorUtils.getFPS, and Lua's own type() as the interpreter's floor, measured
// in one run. "calls_per_s" is the figure to compare. Run from the
// repository root (it loads Assets/Songs/Demo.xml):
//   bench_script_calls [benchmark flags]

#include <benchmark/benchmark.h>

#include "audio/SongManager.h"
#include "script/ScriptModules.h"

#include <lua5.1/lua.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr int kCallsPerLoop = 1000000;

// A Lua state with the two modules, and a loop of n calls to one function.
class LuaLoop {
 public:
  LuaLoop(const std::string& function, const std::string& arguments) : m_state(luaL_newstate()) {
    luaL_openlibs(m_state);
    luaL_register(m_state, "QorAudio", QorAudioFunctions());
    luaL_register(m_state, "QorUtils", QorUtilsFunctions());
    lua_settop(m_state, 0);
    const std::string chunk =
        "local n = ... local f = " + function + " for i = 1, n do local x = f(" + arguments + ") end";
    m_ok = luaL_loadstring(m_state, chunk.c_str()) == 0;
    if (m_ok) lua_setglobal(m_state, "loop");
  }
  ~LuaLoop() { lua_close(m_state); }

  bool Run(int calls) {
    if (!m_ok) return false;
    lua_getglobal(m_state, "loop");
    lua_pushinteger(m_state, calls);
    return lua_pcall(m_state, 1, 0, 0) == 0;
  }

 private:
  lua_State* m_state;
  bool m_ok = false;
};

void BM_ScriptCall(benchmark::State& state, const char* function, const char* arguments) {
  LuaLoop loop(function, arguments);
  for (auto _ : state) {
    if (!loop.Run(kCallsPerLoop)) {
      state.SkipWithError((std::string("the loop over ") + function + " failed").c_str());
      return;
    }
  }
  state.counters["calls_per_s"] = benchmark::Counter(kCallsPerLoop, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(BM_ScriptCall, lua_type, "type", "i")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScriptCall, getFPS, "QorUtils.getFPS", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScriptCall, getBeatsToMeasure, "QorAudio.getBeatsToMeasure", "0")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The song the audio calls read, ticking on the song thread meanwhile.
  SongManager* songs = SongManager::CreateInstance();
  const int32_t song = songs->LoadSong("Assets/Songs/Demo.xml", 0);
  songs->PlaySong(song);
  benchmark::Initialize(&argc, argv);
  if (song < 0) {
    std::fprintf(stderr, "Assets/Songs/Demo.xml did not load (run from the repository root)\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SongManager::DeleteInstance();
  return 0;
}
