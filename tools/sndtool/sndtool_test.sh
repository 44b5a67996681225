#!/usr/bin/env bash
# sndtool end to end: made sounds read back, decoded, captured and played.
set -euo pipefail
tool=$1
source "$(dirname "${BASH_SOURCE[0]}")/../common/tool_test_lib.sh"

"$tool" make-wav plain.wav 22050 1 16 1000
"$tool" make-wav ext.wav 22050 1 16 1000 --fmt18
"$tool" make-wav listfirst.wav 22050 1 16 1000 --list-before-fmt
"$tool" make-wav listmid.wav 22050 1 16 1000 --list-before-data
for f in plain ext listmid; do
  expect "format 1 rate 22050 length 1000" "$tool" info $f.wav
  "$tool" decode $f.wav $f.raw
  # The data chunk is the last 2000 bytes of the file.
  tail -c 2000 $f.wav | cmp - $f.raw
done
if "$tool" info listfirst.wav 2>err.txt; then echo "FAIL: LIST before fmt opened"; exit 1; fi
grep -q "^sndtool: .listfirst.wav. is a WAV file the engine does not play" err.txt

"$tool" make-ogg music.ogg 22050 1 3
expect "format 1 rate 22050 length 66150" "$tool" info music.ogg
expect "segment 35280 ring 141120
match" "$tool" capture music.ogg --voices 0
expect "buffers 1 duplicates 2
match" "$tool" capture plain.wav --voices 3
"$tool" make-wav byte.wav 11025 2 8 30000
expect "segment 35280 ring 141120
match" "$tool" capture byte.wav --voices 0

expect "-602" "$tool" units volume 1 0.5
expect "0" "$tool" units volume 1 1
expect "-10000" "$tool" units volume 0 1
expect "-602" "$tool" units pan -1
expect "0" "$tool" units pan 0.0005
expect "26222" "$tool" units pitch 1.1892071 22050

# The sound card through SDL (the dummy driver in tests) until the end.
"$tool" make-ogg short.ogg 44100 2 0.2
"$tool" play short.ogg
echo "sndtool checks passed"
