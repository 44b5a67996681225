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

# Ogg files the engine refuses: the line names the decoder's reason.
# ogg_edit.py serial|book IN OUT: every page given another serial number (so
# that a file after another makes a chained one), or the setup header's first
# codebook made to overfill its code space; the checksums made right again.
cat > ogg_edit.py <<'PY'
import sys
def crc(data):
    c = 0
    for b in data:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7 if c & 0x80000000 else c << 1) & 0xFFFFFFFF
    return c
def pages(data):
    at = 0
    while at + 27 <= len(data) and data[at:at + 4] == b'OggS':
        n = data[at + 26]
        end = at + 27 + n + sum(data[at + 27:at + 27 + n])
        yield at, end
        at = end
def fix(data, at, end):
    data[at + 22:at + 26] = bytes(4)
    data[at + 22:at + 26] = crc(data[at:end]).to_bytes(4, 'little')
what, source, out = sys.argv[1:4]
data = bytearray(open(source, 'rb').read())
if what == 'serial':
    for at, end in pages(data):
        data[at + 14:at + 18] = (0x600d).to_bytes(4, 'little')
        fix(data, at, end)
else:
    # The setup header, its book count, the sync, dimension and entry count,
    # two flags, then 5 bits of the first codeword's length - 1.
    lengths = data.index(b'\x05vorbis') + 16
    assert data[lengths] & 3 == 0 and data[lengths] >> 2 & 31
    data[lengths] &= ~(31 << 2) & 0xFF
    for at, end in pages(data):
        if at <= lengths < end:
            fix(data, at, end)
open(out, 'wb').write(data)
PY
"$tool" make-ogg stereo.ogg 44100 2 1
python3 ogg_edit.py serial stereo.ogg link2.ogg
cat music.ogg link2.ogg > rates.ogg
python3 ogg_edit.py book music.ogg book.ogg
for case in "rates.ogg|link 1 is 44100 Hz with 2 channel(s), the first 22050 Hz with 1: a chained file plays at one rate" \
            "book.ogg|link 0's setup header: codebook 0's codeword lengths overfill the code space"; do
  file=${case%%|*}
  status=0
  "$tool" info "$file" 2>err.txt || status=$?
  [ "$status" = 1 ] || { echo "FAIL: info $file ended with $status"; exit 1; }
  expect "sndtool: '$file' does not open as Ogg Vorbis: ${case#*|}" cat err.txt
done

expect "-602" "$tool" units volume 1 0.5
expect "0" "$tool" units volume 1 1
expect "-10000" "$tool" units volume 0 1
expect "-602" "$tool" units pan -1
expect "0" "$tool" units pan 0.0005
expect "26222" "$tool" units pitch 1.1892071 22050

# Refusals before any sound is made, each in one line before the usage
# (status 2) or alone (status 1): spaces around a number, a hex float, more
# frames than a WAV file holds (never tried in memory: the sanitizer's
# allocator is told to refuse a gigabyte, so that a try fails at once), more
# seconds than make-ogg makes. Each row: status|stderr's first line|arguments
# (split at commas).
while IFS='|' read -r status line args; do
  got=0
  IFS=, read -r -a words <<< "$args"
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=1024 \
    "$tool" "${words[@]}" > /dev/null 2> err.txt || got=$?
  [ "$got" = "$status" ] || { echo "FAIL: ${words[*]} gave status $got, not $status"; cat err.txt; exit 1; }
  [ "$(head -1 err.txt)" = "$line" ] || { echo "FAIL: ${words[*]}: wanted '$line'"; cat err.txt; exit 1; }
  if [ "$status" = 2 ]; then
    sed -n 2p err.txt | grep -q '^usage: sndtool' || { echo "FAIL: ${words[*]}: no usage"; exit 1; }
  else
    [ "$(wc -l < err.txt)" = 1 ] || { echo "FAIL: ${words[*]}: not one line"; cat err.txt; exit 1; }
  fi
done <<'CASES'
2|sndtool: ' 0.5' is not a number|units,pan, 0.5
2|sndtool: '1.1 ' is not a number|units,pitch,1.1 ,22050
2|sndtool: '1 ' is not a number|units,volume,1 ,1
2|sndtool: '0x1p-1' is not a number|units,volume,1,0x1p-1
2|sndtool: ' 22050' is not a number|units,pitch,1, 22050
1|sndtool: cannot write 'huge.wav': 4294967295 frames of 2 channel(s) of 16 bits are 17179869180 bytes, more than a WAV file holds (4294967259)|make-wav,huge.wav,8000,2,16,4294967295
1|sndtool: cannot write 'huge.wav': 4294967295 frames of 1 channel(s) of 8 bits are 4294967295 bytes, more than a WAV file holds (4294967259)|make-wav,huge.wav,8000,1,8,4294967295
1|sndtool: cannot write 'huge.wav': 2147483640 frames of 1 channel(s) of 16 bits are 4294967280 bytes, more than a WAV file holds (4294967257)|make-wav,huge.wav,8000,1,16,2147483640,--fmt18
2|sndtool: '100000' seconds are too long: at most 1521 at this rate and channel count|make-ogg,long.ogg,44100,2,100000
CASES
if [ -e huge.wav ] || [ -e long.ogg ]; then echo "FAIL: a refused sound was written"; exit 1; fi

# The sound card through SDL (the dummy driver in tests) until the end.
"$tool" make-ogg short.ogg 44100 2 0.2
"$tool" play short.ogg
echo "sndtool checks passed"
