#!/usr/bin/env bash
# The demo game played from a fresh data folder as a new player plays it,
# with one renderer: splash, menu, a new profile, the story map, every
# sub-level of every pack, the wheel after each pack and the final screen;
# then it quits with the profile saved. The shots of every screen are kept,
# and those of what a player reads: the first hint bubble, the in-level menu
# and the main menu greeting the new player (left for it from that menu).
#   playthrough.sh RENDERER GAME PACK CFGTOOL IMGTOOL PAKTOOL ARTEFACTS
set -euo pipefail
renderer=$1 game=$2 pack=$3 cfgtool=$4 imgtool=$5 paktool=$6 artefacts=$7
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
[ -x "$game" ] || fail "no game at $game (build it, or the tree ENGINE_E2E_BUILD names)"
[ -f "$pack" ] || fail "no demo pack at $pack"
case $renderer in
  OpenGL) long=OpenGL ;;
  SFTW) long="Software Emulation" ;;
  *) fail "unknown renderer $renderer" ;;
esac

# The artefacts: shots/NN-<screen class>.png, hint.png, game_menu.png,
# main_menu.png, final.png, and the run
# (work/: stdout with the SOUND lines, stderr, the data folder with the log).
rm -rf "$artefacts"
mkdir -p "$artefacts"
artefacts=$(cd "$artefacts" && pwd)
work="$artefacts/work"
new_run "$work" "$renderer" "$pack"

start=$(date +%s)
status=0
play "$work" "$game" "exit-cap 150000
shots ../../shots
autoplay name=TESTER until screen=CPartGame hint=1 max 20000
+40 shot ../../hint.png
autoplay until screen=CPartGame hint=0 menu_open=0 dialog=- playing=1 max 3000
key Esc
+40 shot ../../game_menu.png
click-id 1001 in CGameMenuDlg
wait screen=CPartMainMenu menu=idle max 3000
+40 shot ../../main_menu.png
autoplay until final=1
+150 shot ../../final.png
quit
" || status=$?
# A game without the autotest player's commands cannot play it through.
if grep -q "^AUTOTEST FAILED: unknown command '\(shots\|autoplay\)'" "$work/stdout.txt"; then
  echo "this game has no autoplay command: skipped"
  exit 77
fi
echo "playthrough with $renderer: status $status in $(( $(date +%s) - start )) s"
{ grep -v '^SOUND ' "$work/stdout.txt" || true; } | tail -n 5
[ "$status" = 0 ] || { tail -n 20 "$work/stderr.txt"; fail "the game ended with status $status"; }

# The one renderer started is the one Settings.xml names.
log="$(data_folder "$work")/Tamberwickson.log"
drivers=$(grep -c 'Initializing Graphic Driver' "$log" || true)
[ "$drivers" = 1 ] || fail "$drivers graphics driver starts in the log, not one"
grep -q "Initializing Graphic Driver '$long'" "$log" || fail "the log names another renderer than $long"

# The ending reset the profile to the first sub-level and saved it.
"$cfgtool" dump "$(data_folder "$work")/Tamberwickson.cfg" > "$work/config.txt"
grep -q '^profiles 1$' "$work/config.txt" || fail "not one profile: $(cat "$work/config.txt")"
grep -q '^profile 0 name=TESTER level=0 sub=0 ' "$work/config.txt" ||
  fail "the saved profile is not TESTER at level 0, sub-level 0: $(grep '^profile' "$work/config.txt")"

# A drawn picture of every screen (a cleared or half-drawn frame has few
# colours).
for screen in CPartSplash CPartMainMenu CPartHistory CPartGame CPartWheel; do
  ls "$artefacts/shots/"*"-$screen.png" > /dev/null 2>&1 || fail "no shot of $screen"
done
for shot in "$artefacts/shots/"*.png "$artefacts/"{hint,game_menu,main_menu,final}.png; do
  colours=$("$imgtool" colours "$shot") || fail "$shot does not read"
  [ "$colours" -ge 256 ] || fail "$(basename "$shot") has only $colours colours"
done

# Every level's music was played.
{ "$paktool" cat "$pack" xml/levels.xml | grep -o 'music="[^"]*"' || true; } | sort -u |
  sed 's/music="\(.*\)"/\1/' > "$work/music.txt"
[ -s "$work/music.txt" ] || fail "the pack's level list names no music"
while read -r music; do
  grep -q "^SOUND frame=[0-9]* $music\$" "$work/stdout.txt" || fail "the music $music was never played"
done < "$work/music.txt"
echo "e2e playthrough with $renderer: ok ($(ls "$artefacts/shots" | wc -l) shots in $artefacts/shots)"
