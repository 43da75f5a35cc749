#!/usr/bin/env bash
# The soak: runs the game for a given time on random keyboard, mouse, pad and
# joystick input (an input script made for the run), then asks it to quit,
# and reports what the sanitizers found (leaks included) and the game's
# resident memory after start-up, after the first minute and at the end.
#
#   bash tools/soak.sh [--minutes N | --seconds N] [--build DIR] [--seed N]
#
# Defaults: 30 minutes, the AddressSanitizer build build/sanitize (made by
# tools/test.sh), seed 1. The game runs in DIR/game, its asset folder; the
# input script, the game's output and the memory samples go to DIR/soak.
# Exit status 0 only when the game ran the whole time, quit cleanly, and no
# sanitizer reported anything.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=1800
build=build/sanitize
seed=1
while [[ $# -gt 0 ]]; do
  case $1 in
    --minutes) seconds=$(($2 * 60)); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) echo "soak: unknown argument $1" >&2; exit 2 ;;
  esac
done

build=$(cd "$build" && pwd)
game=$build/qorvane
folder=$build/game
out=$build/soak
if [[ ! -x $game || ! -d $folder/Assets ]]; then
  echo "soak: no game in $build (build it first: bash tools/test.sh, or cmake --build $build)" >&2
  exit 2
fi
mkdir -p "$out"
rm -f "$out"/*

# Random input, seeded: at most 240 frames a second for the whole run (the
# script simply ends if the game runs slower). Each press is released 1 to
# 30 frames later; the game sorts the lines by frame.
awk -v seed="$seed" -v frames=$((seconds * 240)) '
  function press(frame, device, code) {
    printf "%d %s %s 1\n", frame, device, code
    printf "%d %s %s 0\n", frame + 1 + int(rand() * 30), device, code
  }
  BEGIN {
    srand(seed)
    for (f = 1; f <= frames; f++) {
      if (rand() >= 0.3) continue
      r = rand()
      if (r < 0.30) press(f, "key", 8 + int(rand() * 247))
      else if (r < 0.45) { printf "%d mouse x %d\n", f, int(rand() * 81) - 40; printf "%d mouse y %d\n", f, int(rand() * 81) - 40 }
      else if (r < 0.48) printf "%d mouse wheel %d\n", f, (rand() < 0.5 ? -120 : 120)
      else if (r < 0.55) press(f, "mouse", "button" int(rand() * 4))
      else if (r < 0.72) press(f, "pad0", "button" int(rand() * 14))
      else if (r < 0.84) printf "%d pad0 %s %d\n", f, substr("lxlyrxry", 1 + 2 * int(rand() * 4), 2), (rand() < 0.2 ? 0 : int(rand() * 65536) - 32768)
      else if (r < 0.90) printf "%d pad0 %s %d\n", f, (rand() < 0.5 ? "lt" : "rt"), int(rand() * 256)
      else if (r < 0.95) press(f, "joy0", "button" int(rand() * 32))
      else if (r < 0.98) printf "%d joy0 axis%d %d\n", f, int(rand() * 8), int(rand() * 2001) - 1000
      else printf "%d joy0 hat0 %d\n", f, (rand() < 0.3 ? -1 : int(rand() * 36000))
    }
  }' > "$out/input.txt"

# The sanitizers' options of tools/test.sh unless given; a report stops the
# game, and leaks are looked for at its exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

(cd "$folder" && exec "$game" -automation "-inputscript:$out/input.txt") >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }

# Memory every 10 s while the game runs; the run ends early if it does.
started=$(date +%s)
start_kb="" minute_kb="" last_kb=""
echo "seconds resident_kb" > "$out/resident.txt"
while kill -0 "$pid" 2>/dev/null; do
  elapsed=$(($(date +%s) - started))
  [[ $elapsed -ge $seconds ]] && break
  sleep $((seconds - elapsed < 10 ? seconds - elapsed : 10))
  elapsed=$(($(date +%s) - started))
  kb=$(resident_kb)
  [[ -z $kb ]] && break
  echo "$elapsed $kb" >> "$out/resident.txt"
  [[ -z $start_kb ]] && start_kb=$kb
  [[ -z $minute_kb && $elapsed -ge 60 ]] && minute_kb=$kb
  last_kb=$kb
done
ran=$(($(date +%s) - started))

alive=0
if kill -0 "$pid" 2>/dev/null; then
  alive=1
  kill -TERM "$pid"  # SDL turns it into a quit: the game shuts down and exits
fi
status=0
wait "$pid" || status=$?

echo "soak: ${ran} s of random input (seed $seed, $(wc -l < "$out/input.txt") events) on $build"
if [[ -n $start_kb ]]; then
  line="soak: resident memory $(mb "$start_kb") after start-up"
  [[ -n $minute_kb ]] && line+=", $(mb "$minute_kb") after the first minute"
  line+=", $(mb "$last_kb") at the end"
  [[ -n $minute_kb ]] && line+=$(awk -v a="$minute_kb" -v b="$last_kb" 'BEGIN { printf " (%+.1f %% since the first minute)", (b - a) * 100 / a }')
  echo "$line"
fi

failed=0
if grep -q "LeakSanitizer" "$out/stderr.txt"; then
  echo "soak: leaks found:"
  grep -E "^(Direct|Indirect) leak|^SUMMARY" "$out/stderr.txt" | head -20
  failed=1
else
  echo "soak: no leaks"
fi
if grep -qE "ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error:" "$out/stderr.txt"; then
  echo "soak: sanitizer reports:"
  grep -E "ERROR: |runtime error:" "$out/stderr.txt" | head -20
  failed=1
else
  echo "soak: no sanitizer reports"
fi
if [[ $alive -eq 0 ]]; then
  echo "soak: the game ended by itself after ${ran} s (exit status $status)"
  failed=1
elif [[ $status -ne 0 ]]; then
  echo "soak: the game's exit status was $status"
  failed=1
fi
[[ $failed -eq 0 ]] && echo "soak: passed" || echo "soak: FAILED (see $out)"
exit $failed
