#!/usr/bin/env bash
# gfxprobe sprite: frames of a sprtool-made file drawn through the OpenGL
# renderer's sprite-file manager, at once and delayed, and after a mode change.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display
probe=$1
sprtool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }
run() { # run OUTFILE ARGS...: the probe's status 77 skips the whole test
  local out=$1; shift
  set +e; "$probe" sprite "$@" > "$out"; local status=$?; set -e
  [ $status = 77 ] && exit 77
  cat "$out"
  [ $status = 0 ] || fail "gfxprobe sprite $* exited $status"
}

"$sprtool" solid f0.png 32 32 FF0000FF
"$sprtool" solid f1.png 32 32 00FF00FF
"$sprtool" solid f2.png 32 32 0000FFFF
"$sprtool" solid f3.png 32 32 FFFF00FF
"$sprtool" make walk.spr --sprite walk --fps 10 --discard f0.png f1.png f2.png f3.png
"$sprtool" make pp.spr --sprite pp --fps 10 --loop 1 --pingpong f0.png f1.png f2.png f3.png \
  --sprite rev --fps 10 --reverse f0.png f1.png f2.png f3.png

at="--at 100,80"
run a.txt --spr walk.spr --sprite walk --time 0.35 $at --expect 116,96,FFFF00 --expect 99,96,000000 \
  --expect 131,111,FFFF00 --expect 132,96,000000 --out now.png
grep -qx "frame 3" a.txt || fail "0.35 is not frame 3"
run b.txt --spr walk.spr --sprite walk --time 0.45 $at --expect 116,96,FF0000 --out zero.png
grep -qx "frame 0" b.txt || fail "0.45 is not frame 0"
run c.txt --spr walk.spr --sprite walk --time 0.35 $at --delayed --expect 116,96,FFFF00 --out delayed.png
grep -qx "delayed steps 8" c.txt || fail "delayed steps"
cmp -s now.png delayed.png || fail "the delayed picture differs"
run d.txt --spr pp.spr --sprite pp --time 0.45 $at --expect 116,96,FFFF00 --out pp1.png
grep -qx "frame 3" d.txt || fail "ping-pong 0.45"
run e.txt --spr pp.spr --sprite pp --time 0.8 $at --expect 116,96,000000 --out pp2.png
grep -qx "frame -1" e.txt || fail "ping-pong 0.8"
run f.txt --spr pp.spr --sprite rev --time 0 $at --expect 116,96,FFFF00 --out rev.png
grep -qx "frame 3" f.txt || fail "reverse 0"

# The bitmaps discarded their pixels at upload: after a mode change the
# sprite draws again, from textures that outlived the change, so nothing is
# read from the file again.
run g.txt --spr walk.spr --sprite walk --time 0.35 $at --mode-change --log probe.log --expect 116,96,FFFF00 \
  --out again.png
grep -qx "ok mode-change-same-picture" g.txt || fail "mode change"
grep -qF "[CSprFileManager::ReloadBitmaps() begin]" probe.log && fail "the bitmaps were read again"
echo ok
