#!/usr/bin/env bash
# sprtool end to end: a made file read back; damaged files refused cleanly.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

"$tool" solid f0.png 32 32 FF0000FF
"$tool" solid f1.png 32 32 00FF00FF
"$tool" solid f2.png 32 32 0000FFFF
"$tool" solid f3.png 32 32 FFFF00FF
"$tool" make walk.spr --sprite walk --fps 10 f0.png f1.png f2.png f3.png
"$tool" info walk.spr > info.txt
grep -qx "version 0x1017" info.txt || fail "version"
grep -qx "sprite walk frames=4 fps=10 loop=0 pingpong=0 reverse=0" info.txt || fail "sprite line"
[ "$(grep -c '^bitmap [0-3] 32x32 colour=[0-9]* alpha=0 profile=1001$' info.txt)" = 4 ] || fail "bitmaps"
[ "$(grep -c '^frame [0-3] 32x32 pieces=1$' info.txt)" = 4 ] || fail "frames"

# Numbers are decimal, or hex after one 0x; the colour is eight hex digits,
# 0x before them or not. Each row: the status, the argument a refusal names
# (- for none), then solid's arguments; a picture made is f0.png's, a
# command line refused makes none, and says which argument it refuses
# before the usage.
while read -r status named args; do
  rm -f x.png
  got=0
  # shellcheck disable=SC2086 # the words of the row
  "$tool" solid x.png $args 2> err.txt || got=$?
  [ "$got" = "$status" ] || fail "solid $args gave status $got, not $status"
  if [ "$status" = 0 ]; then
    cmp -s x.png f0.png || fail "solid $args made another picture than f0.png"
  else
    head -1 err.txt | grep -qF "sprtool: '$named' is not" || fail "solid $args: '$named' not named first on stderr"
    sed -n 2p err.txt | grep -q '^usage: sprtool' || fail "solid $args: no usage after the line naming '$named'"
    [ ! -e x.png ] || fail "solid $args wrote a picture"
  fi
done <<'CASES'
0 - 32 32 FF0000FF
0 - 0x20 0X20 0xFF0000FF
0 - +32 0x20 0Xff0000ff
0 - 032 32 FF0000FF
2 0x0x20 0x0x20 32 FF0000FF
2 0X0x20 32 0X0x20 FF0000FF
2 0x0xFF0000FF 32 32 0x0xFF0000FF
2 0xFF0000 32 32 0xFF0000
2 FF0000F 32 32 FF0000F
2 FF0000FF0 32 32 FF0000FF0
2 +F0000FF 32 32 +F0000FF
2 FF0000FG 32 32 FF0000FG
2 0x 0x 32 FF0000FF
2 abc abc 32 FF0000FF
2 32.0 32.0 32 FF0000FF
CASES

for pack in jpeg tga dds fimg; do
  "$tool" make $pack.spr --pack $pack --atlas --sprite s --loop 2 --pingpong --reverse f0.png f3.png
  "$tool" info $pack.spr > $pack.txt
  grep -qx "bitmap 0 64x32 colour=[0-9]* alpha=[0-9]* profile=1001" $pack.txt || fail "$pack bitmap"
  grep -qx "sprite s frames=2 fps=15 loop=2 pingpong=1 reverse=1" $pack.txt || fail "$pack sprite"
done

# The version field patched to 0x1018.
cp walk.spr new.spr
printf '\x18\x10\x00\x00' | dd of=new.spr bs=1 seek=4 conv=notrunc status=none
if "$tool" info new.spr 2>err.txt; then fail "version 0x1018 accepted"; fi
grep -q ".spr File Version does not Supported" err.txt || fail "version message"

# Truncated and garbled files: a message and status 1, never a crash.
size=$(stat -c %s walk.spr)
for cut in 3 40 100 $((size / 2)) $((size - 1)); do
  head -c $cut walk.spr > cut.spr
  set +e; "$tool" info cut.spr > /dev/null 2> err.txt; status=$?; set -e
  [ $status = 1 ] || fail "cut at $cut gave status $status"
  [ -s err.txt ] || fail "cut at $cut gave no message"
done
# Two profiles, the first of the oldest form, which carries its id:
# 2147483647 leaves none for a second of today's form, and the file is
# refused; a second of the oldest form brings its own.
le32() { printf '%b' "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
profiles() {
  le32 0x6D696E61; le32 0x1017; le32 1; le32 1; le32 0 # magic, version, an empty chunk skipped
  le32 0x727073; le32 0x1017; le32 0; le32 0x1413; le32 0x1002; le32 0 # sprite chunk, body
  le32 0xE140; le32 0x1001; le32 0; le32 2 # two profiles
  le32 0xE071; le32 1; le32 0; le32 2147483647; le32 0; le32 0; le32 8; le32 3; le32 7
  if [ "$1" = old ]; then
    le32 0xE071; le32 1; le32 0; le32 5; le32 0; le32 0; le32 8; le32 3; le32 7
  else
    le32 0x1001; le32 0x1016; le32 0; le32 1; le32 2; le32 6; le32 0; le32 75; le32 75; le32 0
    printf '\x08\x00\x00\x00\x00'; le32 0 # alpha bits, threshold, option, flags
  fi
  le32 0; le32 0x1100; le32 0x1001; le32 0; le32 0 # no bitmap, no sprite
}
profiles new > maxid.spr
set +e; "$tool" info maxid.spr > out.txt 2> err.txt; status=$?; set -e
[ $status = 1 ] || fail "a profile id after 2147483647 gave status $status"
[ "$(wc -l < err.txt)" = 1 ] || fail "a profile id after 2147483647: not one line on stderr: $(cat err.txt)"
grep -qx "sprtool: cannot read 'maxid.spr': profile 2 needs an id after 2147483647, the largest a profile can have" \
  err.txt || fail "a profile id after 2147483647: $(cat err.txt)"
profiles old > maxid.spr
"$tool" info maxid.spr > out.txt || fail "two profiles of the oldest form refused"
grep -qx "version 0x1017" out.txt || fail "two profiles of the oldest form: $(cat out.txt)"

cp walk.spr bad.spr
printf '\xff\xff\xff\x7f' | dd of=bad.spr bs=1 seek=80 conv=notrunc status=none
set +e; "$tool" info bad.spr > /dev/null 2> err.txt; status=$?; set -e
[ $status = 1 ] || [ $status = 0 ] || fail "garbled gave status $status"
echo ok
