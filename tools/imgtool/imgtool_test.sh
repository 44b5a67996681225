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
echo "imgtool convert: ok"
