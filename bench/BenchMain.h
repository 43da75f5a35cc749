#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A flag of a benchmark's own, such as "--runs=": an argument that starts
// with it goes to onValue with the text after it.
struct BenchFlag {
  const char* prefix;
  std::function<void(const char* value)> onValue;
};

// The main of a benchmark with flags of its own; they are kept from Google
// Benchmark, which would refuse them.
inline int RunBenchmarksWithFlags(int argc, char** argv, const std::vector<BenchFlag>& flags) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    bool ours = false;
    for (const BenchFlag& flag : flags) {
      if (i > 0 && std::strncmp(argv[i], flag.prefix, std::strlen(flag.prefix)) == 0) {
        flag.onValue(argv[i] + std::strlen(flag.prefix));
        ours = true;
      }
    }
    if (!ours) rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

inline int RunBenchmarksWithFlag(int argc, char** argv, const char* flag,
                                 const std::function<void(const char* value)>& onValue) {
  return RunBenchmarksWithFlags(argc, argv, {{flag, onValue}});
}
