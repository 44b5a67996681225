#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and nothing when
# they are all present already (a warm machine starts building at once).
# The one list of the project's dependencies: run.sh and test.sh both call it.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkgconf ccache
  libsdl2-dev libxcb1-dev libgl-dev libglu1-mesa-dev libfreetype-dev fonts-dejavu-core libcairo2-dev
  libvorbis-dev libogg-dev libexpat1-dev libpng-dev libjpeg-dev
  libopenjp2-7-dev libsquish-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  x11-xserver-utils # xrefresh: a display test asks every window to paint itself again
  openbox # a window manager: the desktop tests run the game under one, as players do
  i3-wm # a tiling manager that ignores a request to minimise: the desktop tests run the game under it too
  xdg-utils # xdg-open: the game opens its page in the desktop's browser on quit
  python3 # the map check (scripts/map_test.py) and some tools' tests
)

# One question to dpkg for all of them: a process or two per package cost
# seconds at every start of run.sh and test.sh on a busy machine. It prints
# a line per package it knows (per architecture); one it does not know it
# leaves out, with a word on stderr and status 1, and that one is missing.
declare -A installed=()
while read -r status name; do
  [ "$status" = installed ] && installed[$name]=1
done < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
