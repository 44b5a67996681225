#!/usr/bin/env bash
# The level screen's frame cost with each renderer (the default one, the
# first of the driver table, full screen; OpenGL and the software renderer
# named by Settings.xml): a new player's first sub-level, 300 frames of play
# (the level's clock runs 10 s) measured, the TIMING lines printed, and each
# frame cost's ratio to OpenGL's.
#   timing.sh GAME PACK ARTEFACTS
set -euo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_display
[ -x "$game" ] || fail_and_end "no game at $game"
mkdir -p "$artefacts"
artefacts=$(cd "$artefacts" && pwd)

declare -A cost
for renderer in default OpenGL SFTW; do
  work="$artefacts/$renderer"
  new_run "$work" "$renderer" "$pack"
  status=0
  play "$work" "$game" "exit-cap 20000
autoplay name=TESTER until screen=CPartGame playing=1 max 6000
timing on
autoplay until timeleft<=290 max 6000
timing report
quit
" || status=$?
  need_commands "$work"
  [ "$status" = 0 ] || { grep -v '^SOUND ' "$work/stdout.txt" | tail -n 5 || true; fail_and_end "$renderer: status $status"; }
  line=$(grep '^TIMING ' "$work/stdout.txt") || fail_and_end "$renderer: no TIMING line"
  echo "$line"
  short=$renderer
  [ "$renderer" = default ] && short=D3D8
  [[ $line == "TIMING renderer=$short frames="* ]] || fail_and_end "the TIMING line names another renderer than $short"
  frames=$(sed 's/.* frames=\([0-9]*\).*/\1/' <<< "$line")
  [ "$frames" -ge 300 ] || fail_and_end "$renderer: only $frames frames measured"
  cost[$renderer]=$(sed 's/.* frame_ms=\([0-9.]*\).*/\1/' <<< "$line")
done
awk -v s="${cost[SFTW]}" -v d="${cost[default]}" -v o="${cost[OpenGL]}" 'BEGIN {
  if (o > 0) {
    printf "TIMING ratio software/OpenGL frame cost = %.2f\n", s / o
    printf "TIMING ratio Direct3D 8/OpenGL frame cost = %.2f\n", d / o
  } }'
