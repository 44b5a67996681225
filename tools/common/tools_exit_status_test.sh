#!/usr/bin/env bash
# Every tool's answer to a mistake: status 2 and its usage for a command line
# it does not take, status 1 and one line naming the file and the reason for
# a failure, never an abort. Arguments: NAME=PATH for each tool.
set -euo pipefail
declare -A tool
for arg in "$@"; do tool[${arg%%=*}]=${arg#*=}; done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/tool_test_lib.sh"
# A sprite file whose piece is wider than 32 bits can count.
cp "$here/../../fuzz/corpus/spr_file/wide_piece.spr" wide.spr

mkdir folder
printf 'just text\n' > text.txt
printf 'RIFF' > short.wav
: > empty.txt
"${tool[sprtool]}" solid red.png 8 8 FF0000FF
"${tool[sprtool]}" make gems.spr --sprite gem_red red.png

failed=0
# Each row: status | stderr pattern (whole first line) | tool | arguments.
# The arguments are split on spaces.
while IFS='|' read -r status pattern name args; do
  [ -n "$name" ] || continue
  got=0
  # shellcheck disable=SC2086
  "${tool[$name]}" $args > out.txt 2> err.txt || got=$?
  if [ "$got" != "$status" ] || ! head -1 err.txt | grep -qE -- "$pattern"; then
    echo "FAILED: $name $args: status $got (want $status), stderr:"
    cat err.txt
    failed=1
  fi
done <<'CASES'
2|^usage: sprtool|sprtool|
2|^usage: sprtool|sprtool|frobnicate
2|^usage: sprtool|sprtool|make out.spr --pack gif --sprite s red.png
1|^sprtool: cannot read image 'folder': is a folder$|sprtool|make out.spr --sprite s folder
1|^sprtool: cannot read image 'text.txt': not an image sprtool reads|sprtool|make out.spr --sprite s text.txt
1|^sprtool: cannot open 'none.spr': No such file or directory$|sprtool|info none.spr
1|^sprtool: text.txt: .spr File ID is Wrong$|sprtool|info text.txt
1|^sprtool: wide.spr: AnimSDK::CSprFile::Serialize\(\) : FAILED : piece rectangle \(-2, 0, 2147483647, 4\)|sprtool|info wide.spr
1|^sprtool: cannot write 'folder': is a folder$|sprtool|solid folder 8 8 FF0000FF
2|^usage: sndtool|sndtool|
2|^usage: sndtool|sndtool|info
2|^usage: sndtool|sndtool|make-wav x.wav 8000 3 16 10
1|^sndtool: cannot open 'none.wav': No such file or directory$|sndtool|info none.wav
1|^sndtool: cannot open 'folder': is a folder$|sndtool|info folder
1|^sndtool: 'text.txt' is not a sound file sndtool reads|sndtool|info text.txt
1|^sndtool: 'short.wav': Archive serialization error: Cannot read 4 bytes, 0 readed$|sndtool|info short.wav
1|^sndtool: cannot write 'folder': is a folder$|sndtool|make-wav folder 8000 1 16 10
2|^usage: fonttool|fonttool|
2|^usage: fonttool|fonttool|bake --ttf x.ttf --size big --id x --sprite s --out-spr a.spr --out-locale a.xml
2|^usage: fonttool|fonttool|bake --ttf x.ttf --size 12 --chars 9-x --id x --sprite s --out-spr a.spr --out-locale a.xml
1|^boardtool: empty.txt: no board in the file$|boardtool|matches empty.txt
1|^boardtool: empty.txt: no board in the file$|boardtool|moves empty.txt
1|^boardtool: none.txt: No such file or directory$|boardtool|matches none.txt
2|^usage: maptool|maptool|make m.map --spr gems.spr --version 0x2000 --layer L 1x1 8x8 gem_red
1|^maptool: cannot read 'none.spr': No such file or directory$|maptool|make m.map --spr none.spr --layer L 1x1 8x8 gem_red
1|^maptool: layer 'L': no sprite 'gem_blue' in 'gems.spr'$|maptool|make m.map --spr gems.spr --layer L 2x1 8x8 gem_red,gem_blue
1|^maptool: 'text.txt': .spr File ID is Wrong$|maptool|make m.map --spr text.txt --layer L 1x1 8x8 gem_red
2|^usage: |fuzz|
1|cannot read 'none.bin': No such file or directory$|fuzz|none.bin
CASES
[ ! -e m.map ] || { echo "FAILED: a refused map was written"; failed=1; }
[ ! -e out.spr ] || { echo "FAILED: a refused sprite file was written"; failed=1; }
[ $failed = 0 ] && echo "tools: ok"
exit $failed
