#!/usr/bin/env bash
# The level screen's frame cost with each renderer: a new player's first
# sub-level, 300 frames of play (the level's clock runs 10 s) measured,
# the TIMING lines printed, and the software/OpenGL frame-cost ratio.
#   timing.sh GAME PACK ARTEFACTS
set -euo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
[ -x "$game" ] || fail "no game at $game"
mkdir -p "$artefacts"
artefacts=$(cd "$artefacts" && pwd)

declare -A cost
for renderer in OpenGL SFTW; do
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
  if grep -q "^AUTOTEST FAILED: unknown command '\(autoplay\|timing\)'" "$work/stdout.txt"; then
    echo "this game has no autoplay or timing command: skipped"
    exit 77
  fi
  [ "$status" = 0 ] || { grep -v '^SOUND ' "$work/stdout.txt" | tail -n 5 || true; fail "$renderer: status $status"; }
  line=$(grep '^TIMING ' "$work/stdout.txt") || fail "$renderer: no TIMING line"
  echo "$line"
  [[ $line == "TIMING renderer=$renderer frames="* ]] || fail "the TIMING line names another renderer"
  frames=$(sed 's/.* frames=\([0-9]*\).*/\1/' <<< "$line")
  [ "$frames" -ge 300 ] || fail "$renderer: only $frames frames measured"
  cost[$renderer]=$(sed 's/.* frame_ms=\([0-9.]*\).*/\1/' <<< "$line")
done
awk -v s="${cost[SFTW]}" -v o="${cost[OpenGL]}" \
  'BEGIN { if (o > 0) printf "TIMING ratio software/OpenGL frame cost = %.2f\n", s / o }'
