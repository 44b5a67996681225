#!/usr/bin/env bash
# maptool end to end: maps of every version read back with their sprites
# bound; damaged files refused with the reader's message and status 1.
set -euo pipefail
tool=$1
sprtool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

"$sprtool" solid red.png 8 8 FF0000FF
"$sprtool" solid blue.png 8 8 0000FFFF
"$sprtool" make gems.spr --sprite gem_red red.png --sprite gem_blue blue.png

expected='layer Board 3x2 cell 64x64
cell 0,0 gem_red
cell 2,0 gem_blue
cell 0,1 gem_blue
cell 1,1 gem_red'
for version in "" 0x1010 0x1011 0x1012; do
  "$tool" make a.map --spr gems.spr ${version:+--version $version} \
    --layer Board 3x2 64x64 gem_red,-,gem_blue,gem_blue,gem_red,-
  "$tool" info a.map > info.txt
  [ "$(cat info.txt)" = "$expected" ] || fail "info of version '${version:-default}': $(cat info.txt)"
done

# Two-byte ids make the 0x1010 file two bytes shorter per cell than 0x1011.
"$tool" make old.map --spr gems.spr --version 0x1010 --layer L 2x1 8x8 gem_red,gem_blue
"$tool" make mid.map --spr gems.spr --version 0x1011 --layer L 2x1 8x8 gem_red,gem_blue
[ $(( $(stat -c %s mid.map) - $(stat -c %s old.map) )) = 4 ] || fail "cell id widths"

check_refused() { # file, expected message part
  set +e; "$tool" info "$1" > /dev/null 2> err.txt; status=$?; set -e
  [ $status = 1 ] || fail "$1 gave status $status"
  grep -qF "$2" err.txt || fail "$1: $(cat err.txt)"
}
cp a.map long.map
printf 'x' >> long.map
check_refused long.map "CMapFileManager::LoadMapFile() : File corrupted 'long.map'"
cp a.map new.map
printf '\x13\x10\x00\x00' | dd of=new.map bs=1 seek=4 conv=notrunc status=none
check_refused new.map "'new.map': not a map file of a known version"
cp a.map magic.map
printf 'M' | dd of=magic.map bs=1 seek=0 conv=notrunc status=none
check_refused magic.map "'magic.map': not a map file of a known version"
size=$(stat -c %s a.map)
for cut in 3 20 $((size / 2)) $((size - 1)); do
  head -c $cut a.map > cut.map
  check_refused cut.map "maptool: "
done
check_refused none.map "Unable to open file 'none.map'"
cp gems.spr lost.spr
"$tool" make lost.map --spr lost.spr --layer L 1x1 8x8 gem_red
rm lost.spr
check_refused lost.map "Unable to open .spr file 'lost.spr'"

set +e; "$tool" make bad.map --spr gems.spr --layer L 2x2 8x8 a,b 2> err.txt; status=$?; set -e
[ $status = 1 ] && grep -q "2 cells given, 4 expected" err.txt || fail "cell count"
set +e; "$tool" frobnicate 2> /dev/null; status=$?; set -e
[ $status = 2 ] || fail "usage status $status"
echo ok
