#!/usr/bin/env bash
# The dirty scene on the OpenGL renderer and on the Direct3D 8 renderer
# (translated onto OpenGL), each on an X server of its own: the frames are
# presented part by part, and what X shows at the end is the picture the
# back buffer holds (the sprite where the last frame put it, nothing left
# where it was). In a full screen both renderers' presents scale the
# picture into the screen (1024 x 768 here), part by part: what the parts
# add up to there is what presenting the last frame whole shows.
# Without a display or the tools it is skipped (failed in CI).
set -uo pipefail
probe=$1
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display xvfb-run import compare xdotool
source "$(dirname "${BASH_SOURCE[0]}")/x_test_lib.sh"
cd "$work"

cat >shown.sh <<'INNER'
set -u
probe=$1 driver=$2 geometry=$3
shift 3
"$probe" render --driver "$driver" --scene dirty --out back.png --hold 20000 "$@" >out 2>err &
pid=$!
for _ in $(seq 1800); do grep -qs '^shown in' out && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
grep -q '^shown in' out || { kill $pid 2>/dev/null; exit 3; }
window=
for id in $(xdotool search --all --pid $pid 2>/dev/null); do
  [ "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')" = "$geometry" ] && window=$id
done
[ -n "$window" ] && import -window "$window" shown.png
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ -n "$window" ] || exit 4
exit 0
INNER

# The scene on an X server of its own; what X shows at the end in shown.png.
show() {
  local driver=$1
  shift
  rm -f back.png shown.png
  xvfb-run -a -s '-noreset -screen 0 1024x768x24' bash shown.sh "$probe" "$driver" "$@" || fail "$driver $*: the run (status $?)"
  grep -q '^frame 7: 2 rectangles, 30720 pixels$' out || fail "$driver $*: the last frame's present"
  grep -q '^FAILED' out && fail "$driver $*: a check failed"
}

for driver in OpenGL D3D8; do
  show "$driver" 800x600
  differing=$(compare -metric AE back.png shown.png null: 2>&1) || true
  [ "$differing" = 0 ] || fail "$driver: X shows $differing pixels other than the back buffer's"
  echo "gfxprobe dirty $driver: the frames shown part by part add up to the back buffer"
done

for driver in OpenGL D3D8; do
  show "$driver" 1024x768 --fullscreen on --repaint on
  mv shown.png whole.png
  show "$driver" 1024x768 --fullscreen on
  differing=$(compare -metric AE whole.png shown.png null: 2>&1) || true
  [ "$differing" = 0 ] || fail "$driver full screen: X shows $differing pixels other than the whole frame's"
  echo "gfxprobe dirty $driver full screen: the frames shown part by part, scaled, add up to the whole frame"
done
