#!/usr/bin/env bash
# fonttool end to end: DejaVu Sans baked at 24 px into one sprite of 95
# frames on one square power-of-two bitmap and a locale file with 95
# characters; bad input refused.
set -euo pipefail
tool=$1
sprtool=$2
ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

"$tool" bake --ttf "$ttf" --size 24 --chars 32-126 --id main --sprite font_main \
  --out-spr font.spr --out-locale font.xml > out.txt
grep -qx "baked 95 glyphs" out.txt || fail "summary"
"$sprtool" info font.spr > info.txt
[ "$(grep -c '^bitmap ' info.txt)" = 1 ] || fail "one bitmap"
grep -Eq '^bitmap 0 (64|128|256|512)x\1 ' info.txt || fail "the atlas is not square: $(grep '^bitmap' info.txt)"
grep -q "^sprite font_main frames=95 " info.txt || fail "sprite line"
[ "$(grep -c '<char ' font.xml)" = 95 ] || fail "char entries"
grep -q '<font id="main" sprite="font_main" ascent="[0-9]*" height="[0-9]*"' font.xml || fail "font element"

echo "no font" > bad.ttf
if "$tool" bake --ttf bad.ttf --size 24 --id x --sprite s --out-spr b.spr --out-locale b.xml 2> err.txt; then
  fail "a bad font was baked"
fi
grep -q "^fonttool: cannot read 'bad.ttf': not a font FreeType can read$" err.txt || fail "bad font message"
[ ! -e b.spr ] || fail "output written for a bad font"
if "$tool" bake --ttf "$ttf" --size 24 --chars 9-x --id x --sprite s --out-spr b.spr --out-locale b.xml 2> err.txt; then
  fail "a bad range was accepted"
fi
echo "ok"
