#!/usr/bin/env bash
# gfxprobe place: placetool's demo document drawn through the OpenGL
# renderer's place-file manager: the "walker" sprite object (frame 2, white
# here, tinted orange by the document, 64 x 96 about its centre at 10,20)
# fills its pixel rectangle at the offset.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display
probe=$1
sprtool=$2
placetool=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

"$sprtool" solid f0.png 32 32 FF0000FF
"$sprtool" solid f1.png 32 32 00FF00FF
"$sprtool" solid f2.png 32 32 FFFFFFFF
"$sprtool" solid f3.png 32 32 FFFF00FF
mkdir spr
"$sprtool" make spr/demo.spr --sprite walk f0.png f1.png f2.png f3.png --sprite bonus f3.png
"$placetool" make demo.place

set +e
"$probe" place demo.place --layer MAIN --at 100,100 --log place.log \
  --expect 79,73,FF7F00 --expect 141,167,FF7F00 --expect 110,120,FF7F00 \
  --expect 77,120,000000 --expect 143,120,000000 --expect 110,71,000000 --expect 110,169,000000 \
  --out place.png > out.txt
status=$?
set -e
[ $status = 77 ] && exit 77
cat out.txt
[ $status = 0 ] || fail "gfxprobe place exited $status"
grep -qx "object walker -22,-28,42,68" out.txt || fail "walker's pixel rectangle"
grep -q "no particle system" place.log || fail "the skipped effect is not logged"

set +e; "$probe" place demo.place --layer nothing --out x.png > /dev/null 2> err.txt; status=$?; set -e
[ $status = 1 ] || fail "a missing layer gave status $status"
grep -q "Can't find layer 'nothing' in place file 'demo.place'" err.txt || fail "missing layer message"
echo ok
