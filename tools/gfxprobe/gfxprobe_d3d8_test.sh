#!/usr/bin/env bash
# The Direct3D 8 renderer on its device interface translated onto OpenGL:
# the reference scene equals the OpenGL renderer's picture (the blended
# square within 1), the creation measured the offsets and passed its test;
# then, on a 1280 x 800 X server of its own, full screen 800 x 600 is
# letterboxed: the picture fills the viewport and the bars beside it stay
# black as X shows them. Without a display or the tools it is skipped (failed in CI).
set -uo pipefail
probe=$1
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display xvfb-run import
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
cd "$work"
fail() {
  echo "FAILED: $*"
  for f in out err; do [ -s "$work/$f" ] && { echo "--- $f"; tail -20 "$work/$f"; }; done
  exit 1
}

"$probe" render --driver OpenGL --scene ref --out gl.png >out 2>err || fail "the OpenGL picture"
"$probe" render --driver D3D8 --scene ref --out d3d.png --compare gl.png --log d3d.log >out 2>err ||
  fail "the Direct3D 8 picture"
cat out
grep -q "Optimal Offsets Found : BufferOffset = " d3d.log || fail "no offsets found"
grep -q "TestD3D() : OK" d3d.log || fail "the device test did not pass"

# The letterbox, on an X server with a screen of that size.
cat >letterbox.sh <<'INNER'
set -u
probe=$1
"$probe" render --driver D3D8 --scene ref --out lb.png --fullscreen on --hold 20000 >out 2>err &
pid=$!
for _ in $(seq 600); do grep -q '^shown in' out && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
grep -q '^shown in' out || { kill $pid 2>/dev/null; exit 3; }
import -window root shot.png
kill $pid 2>/dev/null
wait $pid 2>/dev/null
exit 0
INNER
xvfb-run -a -s '-noreset -screen 0 1280x800x24' bash letterbox.sh "$probe" || fail "the full-screen run"
read -r _ _ left top right bottom < <(grep '^shown in' out)
[ "$left $top $right $bottom" = "107 0 1173 800" ] || fail "viewport $left $top $right $bottom"
color() { convert shot.png -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
expect() { # expect X Y R,G,B WHAT
  local got; got=$(color "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: ($1, $2) is $got, not $3"
}
# The bars, left and right, top to bottom.
for y in 0 400 799; do
  expect 0 $y 0,0,0 "left bar"; expect 105 $y 0,0,0 "left bar"
  expect 1175 $y 0,0,0 "right bar"; expect 1279 $y 0,0,0 "right bar"
done
# The picture's corners reach the viewport's; the red quad scaled by 4/3.
expect 109 2 0,0,255 "top-left corner"; expect 1171 2 0,0,255 "top-right corner"
expect 109 797 0,0,255 "bottom-left corner"; expect 1171 797 0,0,255 "bottom-right corner"
expect 307 167 255,0,0 "the red quad"
echo "gfxprobe d3d8: all checks passed"
