#!/usr/bin/env bash
# Every tool's answer to a mistake: status 2 and its usage for a command line
# it does not take, after one line naming the argument it refuses when it is
# one (a word where a number belongs, a number out of range), status 1 and
# ONE line on stderr for a failure, "<tool>: ..." naming the file and the
# reason in plain words (never a class or method of the engine), never an
# abort. Each tool that reads a file gets a missing one, a folder, an empty
# file and a good one cut to half its length; each that writes one gets a
# folder to write. No display is used: the commands that draw check their
# files before they look for one.
# Arguments: NAME=PATH for each tool (the programs of bin/), and fuzz=PATH
# for a fuzz target's replay program.
set -euo pipefail
declare -A tool
for arg in "$@"; do tool[${arg%%=*}]=${arg#*=}; done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/tool_test_lib.sh"
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The leak checker's list of the suppressions it used is not the tool's.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0

# Good files of every kind, made by the tools themselves.
ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
cp "$ttf" good.ttf
printf 'just text\n' > text.txt
printf 'R Y B\nB R Y\nY B R\n' > good.txt
"${tool[sprtool]}" solid good.png 8 8 FF0000FF
"${tool[sprtool]}" make good.spr --sprite gem_red good.png
"${tool[paktool]}" create good.pak good.png good.spr text.txt
"${tool[maptool]}" make good.map --spr good.spr --layer L 2x1 8x8 gem_red,-
"${tool[placetool]}" make good.place
"${tool[sndtool]}" make-wav good.wav 8000 1 16 400
"${tool[lumotool]}" make good.lumo
"${tool[sceneprobe]}" make-demo good.scene
printf 'volume0 0.5\nprofile 0 name=TESTER level=1\ncurrent 0\n' | "${tool[cfgtool]}" seed good.cfg
"${tool[fonttool]}" bake --ttf "$ttf" --size 12 --chars 32-126 --id main --sprite font_main \
  --out-spr font.spr --out-locale good.xml > /dev/null
cp "$here/../../fuzz/corpus/spr_file/wide_piece.spr" wide.spr
# The kinds' bad twins: none.K (missing), folder.K (a folder), empty.K and
# cut.K (the good file's first half).
for good in good.*; do
  kind=${good#good.}
  mkdir "folder.$kind"
  : > "empty.$kind"
  head -c $(($(stat -c %s "$good") / 2)) "$good" > "cut.$kind"
done
mkdir folder

failed=0
# check STATUS PATTERN NAME ARGS...: the status; for 2 the tool's usage on
# stderr, after the line "NAME: PATTERN" when PATTERN is given (the words
# naming the refused argument, as they are) or first when not; for 1 one line
# "NAME: ..." without "::" matching PATTERN (an extended regular expression).
check() {
  local status=$1 pattern=$2 name=$3
  shift 3
  local got=0 problem=
  "${tool[$name]}" "$@" < /dev/null > out.txt 2> err.txt || got=$?
  if [ "$got" != "$status" ]; then
    problem="status $got (want $status)"
  elif [ "$status" = 2 ] && [ -z "$pattern" ]; then
    head -1 err.txt | grep -q "^usage: $name" || problem="no usage first on stderr"
  elif [ "$status" = 2 ]; then
    if [ "$(head -1 err.txt)" != "$name: $pattern" ]; then
      problem="the first line is not '$name: $pattern'"
    elif ! sed -n 2p err.txt | grep -q "^usage: $name"; then
      problem="no usage after the line naming the argument"
    fi
  elif [ "$status" = 1 ]; then
    if [ "$(wc -l < err.txt)" != 1 ]; then
      problem="$(wc -l < err.txt) lines on stderr"
    elif ! grep -q "^$name: " err.txt; then
      problem="the line does not start with '$name: '"
    elif grep -qF '::' err.txt; then
      problem="the line names the engine's code"
    elif ! grep -qE -- "$pattern" err.txt; then
      problem="the line does not match '$pattern'"
    fi
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $name $*: $problem; stderr:"
    sed 's/^/  /' err.txt
    failed=1
  fi
}

# Reading commands: tool | kind | arguments, FILE standing for the file. A
# file cut short is said to be so, or not to be of the kind at all.
while IFS='|' read -r name kind args; do
  [ -n "$name" ] || continue
  for case in missing folder empty cut; do
    case $case in
      missing) file=none.$kind reason="'none\\.$kind': No such file or directory$" ;;
      folder) file=folder.$kind reason="'folder\\.$kind': is a folder$" ;;
      empty) file=empty.$kind reason="'empty\\.$kind': is empty$" ;;
      cut) file=cut.$kind reason="'cut\\.$kind': (cut short|not a)" ;;
    esac
    # shellcheck disable=SC2086
    check 1 "$reason" "$name" ${args//FILE/$file}
  done
done <<'READERS'
mkdemo|pak|lint FILE
paktool|pak|list FILE
paktool|pak|extract FILE out
imgtool|png|convert FILE out.tga
imgtool|png|colours FILE
sprtool|spr|info FILE
sprtool|png|make out.spr --sprite s FILE
fonttool|ttf|bake --ttf FILE --size 12 --id x --sprite s --out-spr out.spr --out-locale out.xml
maptool|map|info FILE
maptool|spr|make out.map --spr FILE --layer L 1x1 8x8 gem_red
placetool|place|dump FILE
placetool|place|get FILE main walker Position 1
sndtool|wav|info FILE
sndtool|wav|decode FILE out.raw
lumotool|lumo|info FILE
lumotool|lumo|sim FILE fire 1 0.1 1
lumotool|lumo|render FILE fire --out out.png
boardtool|pak|autoplay --pack FILE --all
cfgtool|cfg|dump FILE
gfxprobe|spr|sprite --spr FILE --sprite gem_red --time 0 --at 0,0 --out out.png
gfxprobe|xml|text --driver SFTW --locale FILE --font main --spr font.spr --box 0,0,200,40 Hello --out out.png
gfxprobe|place|place FILE --layer main --out out.png
sceneprobe|scene|dump FILE 0
sceneprobe|scene|rewrite FILE out.scene
READERS
# A text board cut short is a smaller board: only the other three.
check 1 "'none\\.txt': No such file or directory$" boardtool matches none.txt
check 1 "'folder': is a folder$" boardtool moves folder
check 1 "'empty\\.txt': is empty$" boardtool matches empty.txt

# Each row: status | stderr pattern | tool | arguments (split on spaces).
while IFS='|' read -r status pattern name args; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086
  check "$status" "$pattern" "$name" $args
done <<'CASES'
2|'x' is not a number|mkdemo|build --out demo --start-level x
2|'x' is not a number|sprtool|solid out.png x 8 FF0000FF
2|'x' is not a number|sprtool|make out.spr --sprite s --fps x good.png
2|'2x' is not a number|sprtool|make out.spr --sprite s --loop 2x good.png
2|'big' is not a number|fonttool|bake --ttf good.ttf --size big --id x --sprite s --out-spr a.spr --out-locale a.xml
2|'axb' is not a size WxH (whole numbers from 0 to 4096)|maptool|make out.map --spr good.spr --layer L axb 8x8 gem_red
2|'x' is not a number|maptool|make out.map --spr good.spr --version x --layer L 1x1 8x8 gem_red
2|'x' is not a number|placetool|get good.place main walker Position x
2|'x' is not a number|sndtool|units volume x y
2|'left' is not a number|sndtool|units pan left
2|'one' is not a number|sndtool|make-wav out.wav 8000 one 16 10
2|'x' is not a number|sndtool|capture good.wav --voices x
2|'abc' is not a number|lumotool|draw abc
2|'x' is not a number|lumotool|sim good.lumo fire x 0.1 1
2|'x' is not a number|lumotool|library x
2|'x' is not a number|boardtool|play good.txt --seed x
2|'x' is not a number|gfxprobe|window --frame-ms x
2|'x' is not a number|gfxprobe|sprite --spr good.spr --sprite gem_red --time x --at 0,0 --out out.png
2|'x' is not a number|gfxprobe|render --driver SFTW --scene ref --out out.png --hold x
2|'a' is not a number|ctlprobe|progress a 0 1 10
2|'x' is not a number|sceneprobe|dump good.scene x
2|'x' is not a number|imgtool|compare good.png good.png x
2||reflectprobe|list x
2|'0x0x1' is not a number|mkdemo|build --out demo --start-level 0x0x1
2|'0x0x4' is not a number|sprtool|solid out.png 0x0x4 4 00ff00ff
2|'0x00ff00' is not a colour of 8 hex digits (RRGGBBAA)|sprtool|solid out.png 4 4 0x00ff00
2|'0x0x00ff00ff' is not a colour of 8 hex digits (RRGGBBAA)|sprtool|solid out.png 4 4 0x0x00ff00ff
2|'0x0x2' is not a number|sprtool|make out.spr --sprite s --loop 0x0x2 good.png
2|'0x0x1003' is not a number|sprtool|library out.spr 0x0x1003 spr/a.spr=s
2|'0x0xc' is not a number|fonttool|bake --ttf good.ttf --size 0x0xc --id x --sprite s --out-spr a.spr --out-locale a.xml
2|'0x0x7e' is not a number|fonttool|bake --ttf good.ttf --size 12 --chars 32-0x0x7e --id x --sprite s --out-spr a.spr --out-locale a.xml
2|'0x0x1010' is not a number|maptool|make out.map --spr good.spr --version 0x0x1010 --layer L 1x1 8x8 gem_red
2|'0x0x1f40' is not a number|sndtool|make-wav out.wav 0x0x1f40 1 16 10
2|'0x0x2' is not a number|sndtool|capture good.wav --voices 0x0x2
2|'0x0x1' is not a number|lumotool|sim good.lumo fire 1 0.1 0x0x1
2|'0x0x1' is not a number|lumotool|library 0x0x1
2|'0x0x1' is not a number|boardtool|play good.txt --seed 0x0x1
2|'0x0x1-1' is not 2 whole numbers separated by '-'|boardtool|autoplay --pack good.pak --level 0x0x1-1
2|'1-1x' is not 2 whole numbers separated by '-'|boardtool|autoplay --pack good.pak --level 1-1x
2|'0x0x10' is not a number|gfxprobe|window --frame-ms 0x0x10
2|'0x0x1,0' is not 2 whole numbers separated by ','|gfxprobe|sprite --spr good.spr --sprite gem_red --time 0 --at 0x0x1,0 --out out.png
2|'0,0junk' is not 2 whole numbers separated by ','|gfxprobe|sprite --spr good.spr --sprite gem_red --time 0 --at 0,0junk --out out.png
2|'1,1,0x0x00ff00' is not X,Y,RRGGBB|gfxprobe|sprite --spr good.spr --sprite gem_red --time 0 --at 0,0 --expect 1,1,0x0x00ff00 --out out.png
2|'1,1,ff00' is not X,Y,RRGGBB|gfxprobe|sprite --spr good.spr --sprite gem_red --time 0 --at 0,0 --expect 1,1,ff00 --out out.png
2|'0,0,200' is not 4 numbers separated by ','|gfxprobe|text --driver SFTW --locale good.xml --font main --spr font.spr --box 0,0,200 Hello --out out.png
2|'0x0x10' is not a number|gfxprobe|render --driver SFTW --scene ref --out out.png --hold 0x0x10
2|'0x0x1' is not a number|ctlprobe|progress 0x0x1 0 1 10
2|'0x0x1' is not a number|imgtool|compare good.png good.png 0x0x1
2|'0x0x1' is not a number|sceneprobe|ort 0 1 0x0x1 0.5
2|'0x0x4' is not a size WxH (whole numbers from 0 to 4096)|maptool|make out.map --spr good.spr --layer L 0x0x4 8x8 gem_red
2|'-0x4' is not a size WxH (whole numbers from 0 to 4096)|maptool|make out.map --spr good.spr --layer L -0x4 8x8 gem_red
2|'+4x4' is not a size WxH (whole numbers from 1 to 4096)|maptool|make out.map --spr good.spr --layer L 1x1 +4x4 gem_red
2|'8x' is not a size WxH (whole numbers from 1 to 4096)|maptool|make out.map --spr good.spr --layer L 1x1 8x gem_red
2|'x8' is not a size WxH (whole numbers from 1 to 4096)|maptool|make out.map --spr good.spr --layer L 1x1 x8 gem_red
2|'1x0x8' is not a size WxH (whole numbers from 1 to 4096)|maptool|make out.map --spr good.spr --layer L 1x1 1x0x8 gem_red
2|'0x1p3' is not a number|placetool|get good.place main walker Position 0x1p3
2|'0x1p-1' is not a number|sndtool|units pan 0x1p-1
2|'inf' is not a number|sceneprobe|snap 1 inf
2|'1.5' is not a whole number|sprtool|solid out.png 1.5 8 FF0000FF
2|'5000' is out of range (1 to 4096)|sprtool|solid out.png 5000 8 FF0000FF
2|'-1' is out of range (0 to 1000)|sprtool|make out.spr --sprite s --fps -1 good.png
2|'99999999999999999999' is out of range (0 to 1000)|sprtool|make out.spr --sprite s --fps 99999999999999999999 good.png
2|'3200' is not a range of characters FIRST-LAST|fonttool|bake --ttf good.ttf --size 12 --chars 3200 --id x --sprite s --out-spr a.spr --out-locale a.xml
2|'31' is out of range (32 to 65535)|fonttool|bake --ttf good.ttf --size 12 --chars 32-31 --id x --sprite s --out-spr a.spr --out-locale a.xml
2|'12' is not 8 or 16|sndtool|make-wav out.wav 8000 1 12 10
2|'3' is out of range (1 to 2)|sndtool|make-wav out.wav 8000 3 16 10
2|'4294967296' is out of range (0 to 4294967295)|sndtool|make-wav out.wav 8000 1 16 4294967296
2|'0' is not more than 0|lumotool|sim good.lumo fire 1 0 1
2|'-5' is not more than 0|lumotool|sim good.lumo fire 1 -5 1
2|'0x0' is not a size WxH (whole numbers from 1 to 4096)|maptool|make out.map --spr good.spr --layer L 1x1 0x0 gem_red
2|'8x0' is not a size WxH (whole numbers from 1 to 4096)|maptool|make out.map --spr good.spr --layer L 1x1 8x0 gem_red
2|'-5' is out of range (0 to 3)|sceneprobe|maptime 0 50 -5 10
2|'4' is out of range (0 to 3)|sceneprobe|maptime 0 50 4 10
2|'1' is out of range (2 to 26)|boardtool|play good.txt --figures 1
2|'0' is out of range (1 to 1000000)|boardtool|autoplay --pack good.pak --all --seeds 0
2|'0-1' is not a level and sub-level L-S, each from 1|boardtool|autoplay --pack good.pak --level 0-1
2|'-1' is out of range (0 to 2147483647)|ctlprobe|hit 0 -1 10 0 0
2|'100001' is out of range (0 to 100000)|ctlprobe|menu 100001 10
2|'0' is not more than 0|ctlprobe|fade 0 0.1
2|'-5' is out of range (0 to 2147483647)|ctlprobe|progress 0 -5 5 100
2|'-1' is out of range (0 to 2147483647)|ctlprobe|progress 0 100 30 -1
2|'5' is out of range (10 to 2147483647)|ctlprobe|slider 10 5 200 pos 7
2|'-5' is out of range (0 to 2147483647)|ctlprobe|edit abc --max -5 char:z
2|'-5' is not more than 0|sceneprobe|event 0 -5 1
2|'0' is not more than 0|sceneprobe|event 0 0 1
2|'x' is not KEYS (T:V,T:V,... or -)|sceneprobe|eval linear x 1
1|'wide\.spr': |sprtool|info wide.spr
1|'text\.txt': .*not a sprite file|sprtool|info text.txt
1|'text\.txt': .*not a map file|maptool|info text.txt
1|'text\.txt': .*not a scene|sceneprobe|dump text.txt 0
1|'text\.txt': .*not a data pack|paktool|list text.txt
1|'text\.txt': .*not a data pack|boardtool|autoplay --pack text.txt --all
1|'text\.txt': .*not a data pack|mkdemo|lint text.txt
1|'text\.txt': .*not a font|fonttool|bake --ttf text.txt --size 12 --id x --sprite s --out-spr a.spr --out-locale a.xml
1|'text\.txt': not an image|imgtool|convert text.txt out.png
1|'folder': is a folder$|imgtool|convert good.png folder
1|'good\.txt': not a folder$|paktool|extract good.pak good.txt
1|'folder': is a folder$|sprtool|solid folder 8 8 FF0000FF
1|'folder': is a folder$|sndtool|make-wav folder 8000 1 16 10
1|'folder': is a folder$|fonttool|bake --ttf good.ttf --size 12 --id x --sprite s --out-spr folder --out-locale a.xml
1|'folder': is a folder$|maptool|make folder --spr good.spr --layer L 1x1 8x8 gem_red
1|'folder': is a folder$|placetool|make folder
1|'folder': is a folder$|lumotool|make folder
1|'folder': is a folder$|sceneprobe|make-demo folder
1|'folder': is a folder$|cfgtool|seed folder
1|'folder': is a folder$|boardtool|map good.txt folder
1|'good\.txt': not a folder$|mkdemo|build --out good.txt
1|'folder': is a folder$|gfxprobe|render --driver SFTW --scene ref --out folder
CASES
[ ! -e out.map ] || { echo "FAILED: a refused map was written"; failed=1; }
[ ! -e out.spr ] || { echo "FAILED: a refused sprite file was written"; failed=1; }
[ ! -e out ] || { echo "FAILED: a refused pack was extracted"; failed=1; }

# The lint of a data pack that holds none of a game's files, and of one whose
# game files are text: each problem names its file and says why in plain
# words, never in the engine's names for its code.
mkdir -p game/xml game/spr
for name in Locale.xml xml/game.xml xml/levels.xml spr/common.spr; do cp text.txt "game/$name"; done
(cd game && "${tool[paktool]}" create ../text_game.pak Locale.xml xml/game.xml xml/levels.xml spr/common.spr)
for pack in good.pak text_game.pak; do
  got=0
  "${tool[mkdemo]}" lint $pack > out.txt 2> err.txt || got=$?
  if [ $got != 1 ] || grep -qvE '^mkdemo: [^ ]+: ' err.txt || grep -qF '::' err.txt; then
    echo "FAILED: mkdemo lint $pack: status $got (want 1), or these lines not in plain words:"
    { grep -vE '^mkdemo: [^ ]+: ' err.txt; grep -F '::' err.txt; } | sed 's/^/  /' || true
    failed=1
  fi
done

# gfxprobe has one usage: a bare start and a wrong command line of any of
# its commands print all of it.
"${tool[gfxprobe]}" 2> bare.txt || true
for command in render sprite text place window; do
  "${tool[gfxprobe]}" $command --frobnicate 2> usage.txt || true
  cmp -s bare.txt usage.txt || { echo "FAILED: gfxprobe $command's usage is not the whole usage"; failed=1; }
done

# The fuzz targets' replay programs answer the same way (named by their path).
got=0
"${tool[fuzz]}" none.bin 2> err.txt || got=$?
if [ $got != 1 ] || [ "$(wc -l < err.txt)" != 1 ] || ! grep -q "cannot read 'none\.bin': No such file or directory$" err.txt; then
  echo "FAILED: fuzz none.bin: status $got (want 1), stderr:"
  sed 's/^/  /' err.txt
  failed=1
fi

[ $failed = 0 ] && echo "tools: ok"
exit $failed
