#!/usr/bin/env bash
# mkdemo end to end: the pack made again is the same bytes as the one the
# build made, it passes the lint, its pictures are real pictures, and packs
# damaged by --omit fail the lint naming what is missing, never crashing.
#   mkdemo_test.sh MKDEMO BUILT_DIR [TWIN_PACK]
# BUILT_DIR: what the build made (Tamberwickson.pak, and png/ from --png).
# TWIN_PACK: the pack another build made (the Release tree's); given, it is
# the second making the pack must equal, else this test makes it again.
set -euo pipefail
tool=$1
built_dir=$(cd "$2" && pwd)
built=$built_dir/Tamberwickson.pak
twin=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }
# The generator is checked here; the fill and the leak scan only slow it.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_malloc_fill_size=0

if [ -n "$twin" ]; then
  [ -f "$twin" ] || fail "no pack at $twin"
  cmp -s "$twin" "$built" || fail "the pack $twin differs from the build's"
else
  "$tool" build --out again > /dev/null
  cmp -s again/Tamberwickson.pak "$built" || fail "a second build differs from the build's pack"
fi
# The build's pack and pictures are what the rest checks.
mkdir a
ln -s "$built" a/Tamberwickson.pak
ln -s "$built_dir/png" a/png

"$tool" lint a/Tamberwickson.pak --scope screens > out.txt 2> err.txt || { cat err.txt; fail "lint of the demo pack"; }
[ "$(wc -l < out.txt)" = 1 ] || fail "lint printed more than its summary"
[ ! -s err.txt ] || fail "lint wrote to stderr: $(cat err.txt)"
"$tool" lint a/Tamberwickson.pak --scope screens -v > verbose.txt
grep -qx 'ogg/music/menu.ogg 40.0 s' verbose.txt || fail "menu music length line"
grep -qx 'ogg/fx/button1.ogg 0.1 s' verbose.txt || fail "button sound length line"
# Textures: every sprite file reported with what each renderer allocates;
# no bitmap resampled; under a quarter of the texture pixels unused.
for spr in common figures game history levels mainmenu splash tiles wheel; do
  grep -Eq "^spr/$spr.spr bitmaps=[0-9]+ texture pixels OpenGL=([0-9]+) Direct3D8=\1 software=\1 unused=" verbose.txt ||
    fail "no texture line for spr/$spr.spr, or the renderers allocate differently"
done
grep -q ' resampled=0 unused=' out.txt || fail "a bitmap would be resampled: $(cat out.txt)"
unused=$(sed -n 's/.* unused=\([0-9.]*\)%.*/\1/p' out.txt)
awk -v u="$unused" 'BEGIN { exit !(u < 25) }' || fail "$unused % of the texture pixels unused"
"$tool" lint a/Tamberwickson.pak > all.txt 2> err.txt || { cat err.txt; fail "lint of the whole demo pack"; }
grep -q 'levels=7 sub-levels=[0-9]*$' all.txt || fail "the whole lint's summary counts no levels"
[ "$(sed -n 's/.*sub-levels=\([0-9]*\)$/\1/p' all.txt)" -ge 14 ] || fail "fewer than 14 sub-levels"

# One damaged pack for every omission (a build is the slow part): each is
# named, with its file. Level content left out: the whole lint names each
# missing piece. Without the welcome line's plate, the dialogs' "over" and
# the controls' "stack", the look checks see what a player would.
"$tool" build --out b --omit relic_done --omit tip_top --omit no_moves_dlg_letters --omit lock1 \
  --omit way_key_points --omit map/levels/level3-2.map --omit relic_area \
  --omit splash1 --omit HISTORY-MAP --omit menu_title_font --omit scores --omit visible \
  --omit name_plate --omit over --omit stack > /dev/null
set +e
"$tool" lint b/Tamberwickson.pak > out.txt 2> err.txt
status=$?
set -e
[ $status = 1 ] || fail "the whole lint of the damaged pack gave status $status"
grep -q 'place/level1.place: layer "relic_done" is missing' err.txt || fail "missing relic_done not named"
grep -q 'spr/game.spr: sprite "tip_top" is missing' err.txt || fail "missing tip_top not named"
grep -q '"no_moves_dlg_letters" is missing' err.txt || fail "missing no_moves_dlg_letters not named"
grep -q 'spr/tiles.spr: sprite "lock1" is missing' err.txt || fail "a map's missing tile not named"
grep -q "level4-1.map: Can't find layer 'way_key_points'" err.txt || fail "a map's missing layer not named"
grep -q 'level3-2.map.*Unable to open' err.txt || fail "a missing map not named"
# Without its relic area a piece may start over the glass in a corner.
grep -q "level3-1.map: cell 0,7 on a relic piece's way down cannot be cleared by a run" err.txt ||
  fail "a relic piece's way without a run not named"

# The splash pictures: full screen, painted (many colours), not alike.
s0=a/png/splash/splash0-0.png
s1=a/png/splash/splash1-0.png
[ "$(identify -format '%wx%h' "$s0")" = 800x600 ] || fail "splash0 size"
[ "$(identify -format '%k' "$s0")" -ge 1000 ] || fail "splash0 has fewer than 1000 colours"
cmp -s "$s0" "$s1" && fail "splash0 and splash1 are the same picture"
[ "$(compare -metric AE "$s0" "$s1" null: 2>&1 || true)" -gt 100000 ] || fail "splash0 and splash1 hardly differ"

# The screens' lint of the same pack names what the screens miss.
set +e
"$tool" lint b/Tamberwickson.pak --scope screens > out.txt 2> err.txt
status=$?
set -e
[ $status = 1 ] || fail "lint of a damaged pack gave status $status"
grep -q 'spr/splash.spr.*"splash1"' err.txt || fail "missing splash1 not named"
grep -q '"HISTORY-MAP"' err.txt || fail "missing HISTORY-MAP not named"
grep -q '"menu_title_font"' err.txt || fail "missing font not named"
grep -q 'ogg/fx/scores.ogg' err.txt || fail "missing sound not named"
grep -q 'FAILED' out.txt || fail "summary of a failed lint"
if grep -qa 'place/mainmenu.place' a/Tamberwickson.pak; then
  grep -q 'the welcome line "Welcome, TRAVELLER!" in "menu_player_font": contrast [0-3]\.' err.txt ||
    fail "the welcome line without its plate passed the contrast check"
  grep -q 'dialog "mainmenu_dlg" .* overlaps dialog "options_dlg" .* but neither opens over the other' err.txt ||
    fail "dialogs overlapping without \"over\" not named"
  grep -q 'dialog "rules_dlg": "control 1006 CPuzzleButton" (.*) overlaps "control 1007 CPuzzleButton"' err.txt ||
    fail "controls overlapping without \"stack\" not named"
fi
if grep -qa 'place/mainmenu.place' a/Tamberwickson.pak; then
  grep -q 'dialog "mainmenu_dlg": the dialog object has no "visible"' err.txt || fail "dialog without visible not named"
  grep -q 'control 1001.*CPuzzleButton without "visible"' err.txt || fail "button without visible not named"
fi

# Not a pack, a cut pack, a missing pack: status 1 and a line, never a crash.
printf 'nothing' > junk.pak
head -c 5000 a/Tamberwickson.pak > cut.pak
for pack in junk.pak cut.pak missing.pak; do
  set +e
  "$tool" lint $pack > out.txt 2> err.txt
  status=$?
  set -e
  [ $status = 1 ] || fail "lint of $pack gave status $status"
  grep -q "^mkdemo: " err.txt || fail "lint of $pack gave no reason"
done

# Usage errors.
set +e
"$tool" build > /dev/null 2>&1; [ $? = 2 ] || fail "build without --out"
"$tool" lint a/Tamberwickson.pak --scope levels > /dev/null 2>&1; [ $? = 2 ] || fail "unknown scope"
set -e
echo "mkdemo checks passed"
