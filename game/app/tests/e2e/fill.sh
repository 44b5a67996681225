#!/usr/bin/env bash
# The idle main menu full screen, the picture scaled into the 1024 x 768
# screen, as a new installation starts: the default renderer (Direct3D 8,
# translated onto OpenGL) draws no more than the OpenGL renderer there, its
# draws and pixels per frame within 5 % of OpenGL's (the start-up probe's
# `timing report` means; both redraw only what changed). The probe's lines
# are printed, with the frame times, for a look.
#   fill.sh GAME PACK
set -uo pipefail
game=$1 pack=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_display
need_game_and_pack
out=$(PROBE_IDLE_FRAMES=60 PROBE_LOOP_FRAMES=30 PROBE_FILL_FRAMES=60 LP_NUM_THREADS=1 \
  bash "$here/../../../../bench/startup_probe.sh" "$game" "$pack" D3D8:full OpenGL:full) || {
  echo "$out"
  fail_and_end "the probe failed"
}
echo "$out"
figure() { grep "^PROBE renderer=$1 " <<< "$out" | sed -n "s/.* $2=\([0-9.]*\).*/\1/p"; }
for name in fill_draws fill_px; do
  d3d8=$(figure D3D8:full "$name") opengl=$(figure OpenGL:full "$name")
  [ -n "$d3d8" ] && [ -n "$opengl" ] || fail_and_end "no $name figure"
  awk -v d="$d3d8" -v o="$opengl" 'BEGIN { exit !(o > 0 && d <= o * 1.05 && d >= o * 0.95) }' ||
    fail_and_end "full screen: Direct3D 8's $name per frame is $d3d8, OpenGL's $opengl (more than 5 % apart)"
  echo "full screen: $name per frame Direct3D 8 $d3d8, OpenGL $opengl"
done
