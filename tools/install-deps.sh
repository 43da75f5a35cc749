#!/usr/bin/env bash
# Installs the Debian packages Qorvane needs to build, run and test.
# Only missing packages are installed, so a second run is quick.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # engine libraries
  libsdl2-dev liblua5.1-0-dev lua5.1 libtinyxml-dev libassimp-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libglm-dev
  libepoxy-dev libstb-dev
  # headless GL: Mesa's EGL and DRI drivers
  libgl1-mesa-dri libegl-mesa0 libegl1 libgles2
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # small Ogg Vorbis files that the audio decoder tests read
  sound-theme-freedesktop
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$pkg")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  SUDO=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
