#!/usr/bin/env bash
# gfxprobe text: DejaVu Sans baked by fonttool, "Hello world" centred in a
# box through the software, the OpenGL and the Direct3D 8 renderer: the
# first line where the extent puts it, every lit pixel inside the box, the
# ink centred, and the three pictures the same to the pixel and equal to the
# baked glyphs (FreeType's, as fonttool's tests hold); then accented
# capitals, whose accents reach above the font's ascent, likewise.
set -euo pipefail
probe=$1
fonttool=$2
ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
[ -f "$ttf" ] || missing "the font $ttf (fonts-dejavu-core)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

"$fonttool" bake --ttf "$ttf" --size 24 --chars 32-383 --id main --sprite font_main \
  --out-spr font.spr --out-locale font.xml > /dev/null
# One driver's run of a text: its output in out-DRIVER.txt; the same text as
# the software renderer drew it (t-SFTW.png) to the pixel, and the baked
# glyphs to the pixel.
draw() {
  local driver=$1 videodriver=$2 text=$3
  local compare=()
  [ "$driver" = SFTW ] || compare=(--compare t-SFTW.png)
  set +e
  SDL_VIDEODRIVER=$videodriver "$probe" text --locale font.xml --font main --spr font.spr --box 300,200,200,50 \
    --align center --valign center --driver "$driver" "$text" --out "t-$driver.png" "${compare[@]}" > "out-$driver.txt"
  local status=$?
  set -e
  [ $status = 77 ] && exit 77
  echo "== $driver: $text"
  cat "out-$driver.txt"
  [ $status = 0 ] || fail "gfxprobe text --driver $driver exited $status"
  grep -q '^glyph pixels differing 0 of [1-9][0-9]*$' "out-$driver.txt" || fail "$driver: not the baked glyphs"
  [ "$driver" = SFTW ] || grep -qx 'pixels differing 0' "out-$driver.txt" || fail "$driver: not the software picture"
}
run_driver() {
  local driver=$1 videodriver=$2
  draw "$driver" "$videodriver" "Hello world"

  read -r w h < <(sed -n 's/^extent \([0-9.]*\) x \([0-9.]*\)$/\1 \2/p' "out-$driver.txt")
  l=$(sed -n 's/^line height \([0-9.]*\)$/\1/p' "out-$driver.txt")
  read -r x y < <(sed -n 's/^line 1 at (\([0-9.-]*\), \([0-9.-]*\))$/\1 \2/p' "out-$driver.txt")
  read -r il it ir ib < <(sed -n 's/^ink \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4/p' "out-$driver.txt")
  [ -n "${w:-}" ] && [ -n "${l:-}" ] && [ -n "${x:-}" ] && [ -n "${il:-}" ] || fail "$driver: missing output lines"
  python3 - "$w" "$l" "$x" "$y" "$il" "$it" "$ir" "$ib" <<'PY' || fail "$driver: layout or picture"
import math, sys
w, l, x, y = map(float, sys.argv[1:5])
il, it, ir, ib = map(int, sys.argv[5:9])
ok = True
def check(name, cond):
    global ok
    print(("ok " if cond else "FAILED ") + name)
    ok = ok and cond
check("line x", x == 300 + math.floor((200 - w) / 2))
check("line y", y == 200 + math.floor((50 - l) / 2))
check("ink inside the box", 300 <= il and ir < 500 and 200 <= it and ib < 250)
check("ink centred", abs((il + ir + 1) / 2 - 400) <= 3)
sys.exit(0 if ok else 1)
PY
}

# The software renderer runs on SDL's dummy video driver; the OpenGL one and
# Direct3D 8 (translated onto OpenGL) on the display.
run_driver SFTW dummy
cp out-SFTW.txt layout-SFTW.txt
run_driver OpenGL x11
# The layout does not depend on the renderer.
[ "$(grep -v '^ink\|differing' layout-SFTW.txt)" = "$(grep -v '^ink\|differing' out-OpenGL.txt)" ] ||
  fail "the drivers' layouts differ"
run_driver D3D8 x11
for driver in SFTW OpenGL D3D8; do
  draw $driver "$([ $driver = SFTW ] && echo dummy || echo x11)" "Ăj Żółw"
done
echo ok
