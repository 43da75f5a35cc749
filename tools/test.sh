#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in three variants:
# optimised (gcc), AddressSanitizer + UndefinedBehaviorSanitizer with the fuzz
# targets (clang), and ThreadSanitizer for the threaded tests (clang).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

JOBS=$(nproc)
# No display and no sound card are needed: SDL uses its offscreen and dummy drivers.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export CTEST_OUTPUT_ON_FAILURE=1

run_variant() {
  local name=$1; shift
  echo "=== build: $name"
  cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
  cmake --build "build/$name" -j "$JOBS"
  echo "=== test: $name"
  ctest --test-dir "build/$name" -j "$JOBS" --timeout 600
}

run_variant release -DCMAKE_BUILD_TYPE=Release

# intercept_tls_get_addr=0: this LeakSanitizer guesses the size of a thread's
# dynamic TLS block from a header that glibc no longer writes, so when the
# block of a library loaded later (Mesa's LLVM, compiling a shader on the main
# thread) happens to start at a page boundary it reads garbage and crashes in
# the exit-time leak check. Those blocks are then not scanned for pointers.
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0 \
LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
CC=clang CXX=clang++ run_variant sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=ON -DQOR_FUZZ=ON

TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
CC=clang CXX=clang++ run_variant tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TSAN=ON

echo "=== all tests passed"
