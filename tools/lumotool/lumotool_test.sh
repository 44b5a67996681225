#!/usr/bin/env bash
# The demo file is made, described, rewritten byte for byte and simulated the
# same way twice; damaged copies and a wrong library word are refused.
set -euo pipefail
tool="$1"
dir="$(mktemp -d lumotool.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

"$tool" make "$dir/demo.lumo"
"$tool" info "$dir/demo.lumo" > "$dir/info.txt"
head -1 "$dir/info.txt" | grep -qx 'version 0x24000 shapes 6 emitters 12'
for name in match dirty lattice stone earth dynamite match_stick bonus_fly relic_fly win_life fire time_line; do
  grep -q "^emitter $name layers=[1-9]" "$dir/info.txt" || { echo "missing emitter $name"; exit 1; }
done

"$tool" rewrite "$dir/demo.lumo" "$dir/again.lumo"
cmp "$dir/demo.lumo" "$dir/again.lumo"

"$tool" sim "$dir/demo.lumo" fire 3 0.02 7 > "$dir/sim1.txt"
"$tool" sim "$dir/demo.lumo" fire 3 0.02 7 > "$dir/sim2.txt"
cmp "$dir/sim1.txt" "$dir/sim2.txt"
grep -q '^second 3 particles [1-9]' "$dir/sim1.txt"
grep -q '^hash 0x' "$dir/sim1.txt"
# A burst has no particles left at the end: its particles still make the
# hash, which differs with the seed.
"$tool" sim "$dir/demo.lumo" match 3 0.02 7 | grep '^hash' > "$dir/burst7.txt"
"$tool" sim "$dir/demo.lumo" match 3 0.02 8 | grep '^hash' > "$dir/burst8.txt"
if grep -qx 'hash 0xcbf29ce484222325' "$dir/burst7.txt"; then echo "burst hashes as nothing"; exit 1; fi
if cmp -s "$dir/burst7.txt" "$dir/burst8.txt"; then echo "burst hash ignores the seed"; exit 1; fi

test "$("$tool" draw 600)" = "512 88"

if "$tool" library 0x1010B > "$dir/lib.txt" 2>&1; then echo "0x1010B accepted"; exit 1; fi
grep -qx 'lumotool: Incompatible Lumo.dll and SDK version (DLL = 1.1.11, SDK = 1.1.10)' "$dir/lib.txt"
"$tool" library 0x1010A > /dev/null

head -c 200 "$dir/demo.lumo" > "$dir/cut.lumo"
if "$tool" info "$dir/cut.lumo" 2> "$dir/cut.txt"; then echo "cut file accepted"; exit 1; fi
grep -qx "lumotool: cannot read '$dir/cut.lumo': cut short, or not an effect file" "$dir/cut.txt"
cp "$dir/demo.lumo" "$dir/long.lumo"
printf 'x' >> "$dir/long.lumo"
if "$tool" info "$dir/long.lumo" 2> "$dir/long.txt"; then echo "long file accepted"; exit 1; fi
grep -qx "lumotool: cannot read '$dir/long.lumo': Invalid or corrupted .lumo file" "$dir/long.txt"
if "$tool" info "$dir" 2> "$dir/folder.txt"; then echo "folder accepted"; exit 1; fi
grep -qx "lumotool: cannot read '$dir': is a folder" "$dir/folder.txt"
echo "lumotool: ok"
