#!/usr/bin/env bash
# Installs what is missing, builds the game optimised and runs it on Assets/.
# Extra arguments go to the game (for example -windowed -width:1280 -height:720).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
# The game reads its assets from its working directory: the copy of Assets/
# that the build assembled, with the scripts compiled.
cd build/release/game
exec ../qorvane "$@"
