#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

// The main of a benchmark with one flag of its own: an argument that starts
// with `flag` (such as "--runs=") goes to onValue with the text after it and
// is kept from Google Benchmark, which would refuse it.
inline int RunBenchmarksWithFlag(int argc, char** argv, const char* flag,
                                 const std::function<void(const char* value)>& onValue) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
      onValue(argv[i] + std::strlen(flag));
      continue;
    }
    rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
