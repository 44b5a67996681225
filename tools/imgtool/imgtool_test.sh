#!/usr/bin/env bash
# Converts the roundtrip's files between formats and back: lossless chains
# must give the PNG's exact bytes again; unknown extensions and unreadable
# inputs must fail.
set -euo pipefail
tool="$1"
dir="$(mktemp -d imgtool.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

"$tool" roundtrip "$dir" > "$dir/roundtrip.txt"
for f in PNG.png TGA.tga FIMG.fimg JPEG.jpg JPEG2000.jp2 DXT5.dds; do
  test -s "$dir/$f" || { echo "missing $f"; exit 1; }
done

"$tool" convert "$dir/PNG.png" "$dir/a.tga"
"$tool" convert "$dir/a.tga" "$dir/b.fimg"
"$tool" convert "$dir/b.fimg" "$dir/c.png"
cmp "$dir/PNG.png" "$dir/c.png"

for f in JPEG.jpg JPEG2000.jp2 DXT5.dds; do
  "$tool" convert "$dir/$f" "$dir/from-$f.png"
done
"$tool" convert "$dir/PNG.png" "$dir/d.JPEG"

if "$tool" convert "$dir/PNG.png" "$dir/e.gif" 2>/dev/null; then echo "gif accepted"; exit 1; fi
printf 'not an image' > "$dir/junk.png"
if "$tool" convert "$dir/junk.png" "$dir/f.tga" 2>/dev/null; then echo "junk accepted"; exit 1; fi
# Ordinary mistakes: the status, what stderr says, and what is on disk.
expect() { # name status pattern command...
  local name=$1 status=$2 pattern=$3
  shift 3
  local got=0
  "$@" >"$dir/out.txt" 2>"$dir/err.txt" || got=$?
  if [ "$got" != "$status" ] || ! grep -qE -- "$pattern" "$dir/err.txt"; then
    echo "FAILED $name: status $got (want $status), stderr:"
    cat "$dir/err.txt"
    exit 1
  fi
}
mkdir "$dir/folder" "$dir/folder.png"
expect "folder as input" 1 "^imgtool: cannot read '$dir/folder': is a folder$" \
  "$tool" convert "$dir/folder" "$dir/g.png"
test ! -e "$dir/g.png"
expect "folder as output" 1 "^imgtool: cannot write '$dir/folder.png': is a folder$" \
  "$tool" convert "$dir/PNG.png" "$dir/folder.png"
expect "junk" 1 "^imgtool: cannot read '$dir/junk.png': not an image imgtool reads \(its first bytes match no known format\)$" \
  "$tool" convert "$dir/junk.png" "$dir/h.tga"
test ! -e "$dir/h.tga"
head -c "$(( $(stat -c %s "$dir/PNG.png") / 2 ))" "$dir/PNG.png" > "$dir/cut.png"
expect "damaged image says the reader's reason" 1 "^imgtool: cannot read '$dir/cut.png': cut short, or a damaged PNG image \(read Error\)$" \
  "$tool" convert "$dir/cut.png" "$dir/h.tga"
[ "$(wc -l < "$dir/err.txt")" = 1 ] || { echo "FAILED: the damaged image's reason is not one line"; exit 1; }
test ! -e "$dir/h.tga"
expect "roundtrip into a file" 1 "^imgtool: cannot write '$dir/junk.png/PNG.png': Not a directory$" \
  "$tool" roundtrip "$dir/junk.png"
expect "usage names only writable targets" 2 "^OUT's extension picks the format: .png .jpg .jpeg .jp2 .tga .dds .fimg$" \
  "$tool"
head -c "$(( $(stat -c %s "$dir/JPEG.jpg") - 60 ))" "$dir/JPEG.jpg" > "$dir/cut.jpg"
expect "JPEG cut short converts with a warning" 0 "^imgtool: '$dir/cut.jpg': warning: Premature end of JPEG file$" \
  "$tool" convert "$dir/cut.jpg" "$dir/from-cut.png"
test -s "$dir/from-cut.png"

# Colours count red, green and blue only: a 3x2 TGA (32 bits, bottom-up,
# BGRA) holding white twice (once half transparent), black, red and blue
# twice, converted to PNG on the way, has four.
{
  printf '\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x02\x00\x20\x08'
  printf '\xff\xff\xff\xff\xff\xff\xff\x80\x00\x00\x00\xff'
  printf '\x00\x00\xff\xff\xff\x00\x00\xff\xff\x00\x00\xff'
} > "$dir/six.tga"
"$tool" convert "$dir/six.tga" "$dir/six.png"
[ "$("$tool" colours "$dir/six.png")" = 4 ] || { echo "colours of six.png: $("$tool" colours "$dir/six.png")"; exit 1; }
expect "colours of junk" 1 "^imgtool: cannot read '$dir/junk.png': not an image" "$tool" colours "$dir/junk.png"
[ ! -s "$dir/out.txt" ] || { echo "colours of junk printed a count"; exit 1; }
# Compare bounds the red, green and blue differences: the same picture with
# one channel 1 off, one 2 off and an alpha changed.
{
  printf '\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x02\x00\x20\x08'
  printf '\xfe\xff\xff\xff\xff\xff\xff\x00\x00\x00\x02\xff'
  printf '\x00\x00\xff\xff\xff\x00\x00\xff\xff\x00\x00\xff'
} > "$dir/near.tga"
{
  printf '\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x01\x00\x20\x08'
  printf '\xff\xff\xff\xff\xff\xff\xff\xff'
} > "$dir/two.tga"
for c in "six.png six.png 0:0:pixels=0 largest=0" "six.png near.tga 2:0:pixels=0 largest=2" \
  "six.png near.tga 1:1:pixels=1 largest=2" "near.tga six.png 0:1:pixels=2 largest=2"; do
  IFS=: read -r args status want <<< "$c"
  read -r a b bound <<< "$args"
  got=0
  "$tool" compare "$dir/$a" "$dir/$b" "$bound" > "$dir/out.txt" || got=$?
  [ "$got" = "$status" ] && [ "$(cat "$dir/out.txt")" = "$want" ] ||
    { echo "compare $args: status $got, '$(cat "$dir/out.txt")' (want $status, '$want')"; exit 1; }
done
expect "compare of other sizes" 1 "^imgtool: '$dir/six.png' is 3x2, '$dir/two.tga' 2x1$" \
  "$tool" compare "$dir/six.png" "$dir/two.tga" 255
# A bound that is not a number is a wrong command line: the usage, after a
# line naming the bound.
expect "compare bound" 2 "^usage: imgtool roundtrip" \
  "$tool" compare "$dir/six.png" "$dir/six.png" 1x
head -1 "$dir/err.txt" | grep -qx "imgtool: '1x' is not a number" || { echo "FAILED compare bound: not named"; exit 1; }
expect "compare bound" 2 "^imgtool: '256' is out of range \(0 to 255\)$" \
  "$tool" compare "$dir/six.png" "$dir/six.png" 256
echo "imgtool convert: ok"
