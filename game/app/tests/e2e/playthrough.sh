#!/usr/bin/env bash
# The demo game played with one renderer as a player plays it, and the shots
# of every screen kept.
#   whole:   from a fresh data folder: splash, menu, a new profile, the story
#            map, every sub-level of every pack, the wheel after each pack
#            and the final screen; every level's music is played.
#   screens: every screen in the shortest way: a player seeded at the last
#            sub-level plays it, then the wheel, the final screen and the
#            story map it leads to.
# Both keep the shots of what a player reads too: the first hint bubble, the
# in-level menu and the main menu greeting the player (left for it from that
# menu, to play on).
# Both quit with the profile reset to the start and saved.
#   playthrough.sh RENDERER SCOPE GAME PACK CFGTOOL IMGTOOL PAKTOOL ARTEFACTS
# RENDERER: OpenGL or SFTW (named by Settings.xml), or default (no
# Settings.xml: full screen on the first renderer of the driver table,
# Direct3D 8 translated onto OpenGL).
set -euo pipefail
renderer=$1 scope=$2 game=$3 pack=$4 cfgtool=$5 imgtool=$6 paktool=$7 artefacts=$8
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_display
[ -x "$game" ] || fail_and_end "no game at $game (build it, or the tree ENGINE_E2E_BUILD names)"
[ -f "$pack" ] || fail_and_end "no demo pack at $pack"
long=$(renderer_long_name "$renderer") || fail_and_end "unknown renderer $renderer"
case $scope in whole | screens) ;; *) fail_and_end "unknown scope $scope" ;; esac

# The artefacts: shots/NN-<screen class>.png, hint.png, game_menu.png,
# main_menu.png, final.png, and the run
# (work/: stdout with the SOUND lines, stderr, the data folder with the log).
rm -rf "$artefacts"
mkdir -p "$artefacts"
artefacts=$(cd "$artefacts" && pwd)
work="$artefacts/work"
new_run "$work" "$renderer" "$pack"
"$paktool" cat "$pack" xml/levels.xml > "$work/levels.xml"

if [ "$scope" = screens ]; then
  # The last sub-level of the last level: the one the ending follows.
  levels=$(grep -c '<level[ >]' "$work/levels.xml")
  subs=$(awk '/<level[ >]/ { n = 0 } /<sub-level / { n++ } END { print n }' "$work/levels.xml")
  [ "$levels" -gt 0 ] && [ "$subs" -gt 0 ] || fail_and_end "the pack's level list has no levels"
  mkdir -p "$(data_folder "$work")"
  printf 'current 0\nprofile 0 name=TESTER level=%d sub=%d\n' $((levels - 1)) $((subs - 1)) |
    "$cfgtool" seed "$(data_folder "$work")/Tamberwickson.cfg" || fail_and_end "cfgtool seed"
fi

# The ending's button leads to the story map (a shot 60 frames after every
# screen switch).
after_final="quit"
[ "$scope" = screens ] && after_final="click-id 1002
wait screen=CPartHistory max 300
+61 quit"
# The player reads the first hint it meets, opens the in-level menu and
# leaves for the main menu, which greets it; then it plays on.
read_shots=(hint.png game_menu.png main_menu.png)
first_moves="autoplay name=TESTER until screen=CPartGame hint=1 max 20000
+40 shot ../../hint.png
autoplay until screen=CPartGame hint=0 menu_open=0 dialog=- playing=1 max 3000
key Esc
+40 shot ../../game_menu.png
click-id 1001 in CGameMenuDlg
wait screen=CPartMainMenu menu=idle max 3000
+40 shot ../../main_menu.png
autoplay until final=1"
start=$(date +%s)
status=0
play "$work" "$game" "exit-cap 150000
shots ../../shots
$first_moves
+150 shot ../../final.png
$after_final
" || status=$?
need_commands "$work"
echo "playthrough ($scope) with $long: status $status in $(( $(date +%s) - start )) s"
{ grep -v '^SOUND ' "$work/stdout.txt" || true; } | tail -n 5
[ "$status" = 0 ] || { tail -n 20 "$work/stderr.txt"; fail_and_end "the game ended with status $status"; }

# The one renderer started is the one Settings.xml names, or the first of
# the table.
log="$(data_folder "$work")/Tamberwickson.log"
drivers=$(grep -c 'Initializing Graphic Driver' "$log" || true)
[ "$drivers" = 1 ] || fail_and_end "$drivers graphics driver starts in the log, not one"
grep -q "Initializing Graphic Driver '$long'" "$log" || fail_and_end "the log names another renderer than $long"

# The ending reset the profile to the first sub-level and saved it.
"$cfgtool" dump "$(data_folder "$work")/Tamberwickson.cfg" > "$work/config.txt"
grep -q '^profiles 1$' "$work/config.txt" || fail_and_end "not one profile: $(cat "$work/config.txt")"
grep -q '^profile 0 name=TESTER level=0 sub=0 ' "$work/config.txt" ||
  fail_and_end "the saved profile is not TESTER at level 0, sub-level 0: $(grep '^profile' "$work/config.txt")"

# A drawn picture of every screen (a cleared or half-drawn frame has few
# colours).
for screen in CPartSplash CPartMainMenu CPartHistory CPartGame CPartWheel; do
  ls "$artefacts/shots/"*"-$screen.png" > /dev/null 2>&1 || fail_and_end "no shot of $screen"
done
for shot in "$artefacts/shots/"*.png "$artefacts/final.png" "${read_shots[@]/#/$artefacts/}"; do
  colours=$("$imgtool" colours "$shot") || fail_and_end "$shot does not read"
  [ "$colours" -ge 256 ] || fail_and_end "$(basename "$shot") has only $colours colours"
done

# The music of every level played (of the last one, for the screens).
{ grep -o 'music="[^"]*"' "$work/levels.xml" || true; } | sed 's/music="\(.*\)"/\1/' > "$work/music.txt"
[ -s "$work/music.txt" ] || fail_and_end "the pack's level list names no music"
if [ "$scope" = screens ]; then
  tail -n 1 "$work/music.txt" > "$work/music-last.txt"
  mv "$work/music-last.txt" "$work/music.txt"
fi
sort -u -o "$work/music.txt" "$work/music.txt"
while read -r music; do
  grep -q "^SOUND frame=[0-9]* $music\$" "$work/stdout.txt" || fail_and_end "the music $music was never played"
done < "$work/music.txt"
# Driven as a graphics card, the software rasteriser says so in the log.
if [ -n "${ENGINE_GL_AS_HARDWARE:-}" ] && [ "$ENGINE_GL_AS_HARDWARE" != 0 ] && [ "$renderer" != SFTW ]; then
  grep -q "ENGINE_GL_AS_HARDWARE : '" "$log" || fail_and_end "ENGINE_GL_AS_HARDWARE did not reach the renderer"
fi
echo "e2e playthrough ($scope) with $long: ok ($(ls "$artefacts/shots" | wc -l) shots in $artefacts/shots)"
# The mark of a whole run, for the comparison of its shots with another's.
touch "$artefacts/passed"
