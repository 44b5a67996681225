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

# The tables run in one process each (see batch_lib.sh); each map has a
# name of its own, as the managers share files by name.
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/../common/batch_lib.sh"
batch_init "$tool" "$work"

expected='layer Board 3x2 cell 64x64
cell 0,0 gem_red
cell 2,0 gem_blue
cell 0,1 gem_blue
cell 1,1 gem_red'
for version in "" 0x1010 0x1011 0x1012; do
  expect_status 0 make "a${version}.map" --spr gems.spr ${version:+--version $version} \
    --layer Board 3x2 64x64 gem_red,-,gem_blue,gem_blue,gem_red,-
  expect "$expected" info "a${version}.map"
done

# Two-byte ids make the 0x1010 file two bytes shorter per cell than 0x1011.
# lost.map names a sprite file that is gone when it is read.
cp gems.spr lost.spr
expect_status 0 make old.map --spr gems.spr --version 0x1010 --layer L 2x1 8x8 gem_red,gem_blue
expect_status 0 make mid.map --spr gems.spr --version 0x1011 --layer L 2x1 8x8 gem_red,gem_blue
expect_status 0 make lost.map --spr lost.spr --layer L 1x1 8x8 gem_red
expect_refused "2 cells given, 4 expected" make bad.map --spr gems.spr --layer L 2x2 8x8 a,b
expect_status 2 frobnicate
batch_check
[ "$failures" = 0 ] || fail "$failures of the first table"
rm lost.spr
[ $(( $(stat -c %s mid.map) - $(stat -c %s old.map) )) = 4 ] || fail "cell id widths"

# Damaged files: status 1 and the reader's message.
cp a.map long.map
printf 'x' >> long.map
cp a.map new.map
printf '\x13\x10\x00\x00' | dd of=new.map bs=1 seek=4 conv=notrunc status=none
cp a.map magic.map
printf 'M' | dd of=magic.map bs=1 seek=0 conv=notrunc status=none
batch_init "$tool" "$work/damaged"
expect_refused "maptool: cannot read 'long.map': File corrupted 'long.map'" info long.map
expect_refused "'new.map': not a map file of a known version" info new.map
expect_refused "'magic.map': not a map file of a known version" info magic.map
size=$(stat -c %s a.map)
for cut in 3 20 $((size / 2)) $((size - 1)); do
  head -c $cut a.map > cut$cut.map
  expect_refused "maptool: " info cut$cut.map
done
expect_refused "maptool: cannot read 'none.map': No such file or directory" info none.map
expect_refused "maptool: cannot read 'lost.spr', named by 'lost.map': No such file or directory" info lost.map
batch_check
[ "$failures" = 0 ] || fail "$failures of the damaged files"
echo ok
