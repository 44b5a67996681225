#!/usr/bin/env bash
# What the tests need of the machine, checked before a CI build starts: an X
# server that starts (the display tests), SDL's dummy audio driver (the sound
# and game tests) and, run as root, the unprivileged user the game tests run
# the game as. Each one missing is one line; any missing fails the run.
set -uo pipefail
missing=0
say() { echo "missing: $*"; missing=$((missing + 1)); }

if ! command -v xvfb-run > /dev/null || ! command -v xdpyinfo > /dev/null; then
  say "xvfb-run or xdpyinfo (the packages xvfb, xauth, x11-utils)"
elif ! xvfb-run -a -s '-screen 0 1024x768x24' xdpyinfo > /dev/null 2>&1; then
  say "an X server: xvfb-run could not start Xvfb and connect to it"
fi

command -v openbox > /dev/null || say "the window manager openbox (the package openbox)"
command -v i3 > /dev/null || say "the tiling window manager i3 (the package i3-wm)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '#include <SDL.h>\nint main(void) { return SDL_AudioInit("dummy") == 0 ? 0 : 1; }\n' > "$scratch/audio.c"
if ! cc -o "$scratch/audio" "$scratch/audio.c" $(pkg-config --cflags --libs sdl2) 2> "$scratch/cc.txt"; then
  say "SDL2 to build against ($(head -n 1 "$scratch/cc.txt"))"
elif ! "$scratch/audio"; then
  say "SDL's dummy audio driver (SDL_AudioInit(\"dummy\") fails)"
fi

if [ "$(id -u)" = 0 ]; then
  if ! getent passwd nobody > /dev/null; then
    say "the unprivileged user 'nobody'"
  elif ! setpriv --reuid=65534 --regid=65534 --clear-groups test -w "$(dirname "$scratch")" 2> /dev/null; then
    say "the unprivileged user 'nobody' (uid 65534) writing into $(dirname "$scratch")"
  fi
fi
exit $((missing > 0))
