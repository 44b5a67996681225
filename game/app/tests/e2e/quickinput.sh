#!/usr/bin/env bash
# The game driven by real X input at full speed, as a touchpad tap or a fast
# typist drives it: xdotool's zero-delay clicks and typing, each burst sent
# while the game is stopped, so that all of it lands in one frame tick. A
# click on the menu's Options button opens the options (the screen shows
# them); a click on their Cancel closes them; a click on Play opens the name
# dialog; a name typed in mixed case (some forty key events with Shift)
# arrives whole, and the Enter typed after it accepts it. The script only
# watches: it dumps the state at each step, on a scripted clock. The
# software renderer draws: the input is the matter here, and it costs least.
#   quickinput.sh GAME PACK ARTEFACTS
set -uo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null || ! command -v compare >/dev/null; then
  echo "no X display, xdotool or ImageMagick: skipped"
  exit 77
fi
[ -x "$game" ] || fail "no game at $game (build it, or the tree ENGINE_E2E_BUILD names)"
[ -f "$pack" ] || fail "no demo pack at $pack"
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
pack=$(cd "$(dirname "$pack")" && pwd)/$(basename "$pack")

rm -rf "$artefacts"
mkdir -p "$artefacts"
artefacts=$(cd "$artefacts" && pwd)
work="$artefacts/work"
new_run "$work" SFTW "$pack"
# Paced frames: the game idles at the display's rate between the bursts
# instead of spinning, and its waits have no frame limit, as the bursts
# come when this script gets round to them (a busy machine may take long).
# The frame cap and the per-step limit below only end a hung run.
printf '%s' "pace on
exit-cap 60000
wait screen=CPartMainMenu menu=idle
+5 shot ../../menu.png
dump
wait dialog=COptionsDlg
+30 shot ../../options.png
dump
wait menu=idle
dump
wait dialog=CEditNameDlg
+30 dump
wait profiles=1
dump
quit
" > "$work/run/script.txt"

pid=
cleanup() { [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null; }
trap cleanup EXIT
(cd "$work/run" &&
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ENGINE_AUTOTEST="$work/run/script.txt" \
    ENGINE_AUTOTEST_WINDOW_INPUT=1 SDL_VIDEODRIVER=x11 exec "$game" >"$work/stdout.txt" 2>"$work/stderr.txt") &
pid=$!

report() {
  echo "FAIL: $*"
  echo "--- stdout"; grep -v '^SOUND ' "$work/stdout.txt" | tail -n 20
  echo "--- stderr"; tail -n 20 "$work/stderr.txt"
  exit 1
}
# The STATE line of step N, once the game has written it. The limit only
# ends a hung run.
state() {
  local n=$1
  for _ in $(seq 1200); do
    line=$(grep '^STATE ' "$work/stdout.txt" | sed -n "${n}p")
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 "$pid" 2>/dev/null || report "the game ended before step $n"
    sleep 0.1
  done
  report "no step $n"
}
# Runs xdotool with the game stopped: what it sends waits for the game's
# next pump, and so for one frame tick. Each argument is one xdotool call.
burst() {
  kill -STOP "$pid"
  local call
  for call in "$@"; do
    eval "xdotool $call" || report "xdotool $call failed"
  done
  xdotool getmouselocation >/dev/null # a round trip: the server has made every event
  kill -CONT "$pid"
}

wid=
for _ in $(seq 1200); do
  wid=$(xdotool search --all --pid "$pid" --name '^Tamberwickson$' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || report "the game ended before its window showed"
  sleep 0.1
done
[ -n "$wid" ] || report "no window titled Tamberwickson"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
state 1 >/dev/null
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || report "the window is ${WIDTH}x${HEIGHT}"

# The menu's Options button (the demo's main panel at 262, 186; the button
# 28, 94 in it, 220 x 52): a press and release in one tick.
burst "mousemove $((X + 400)) $((Y + 306)) click 1"
state 2 | grep -q ' dialog=COptionsDlg ' || report "the click on Options did not open them"
# Their Cancel (the dialog at 100, 140; the button 426, 306 in it, 150 x 46).
burst "mousemove $((X + 601)) $((Y + 469)) click 1"
state 3 | grep -q ' menu=idle ' || report "the click on Cancel did not close the options"
# Play, with no player yet: the name dialog, its edit taking the keys.
burst "mousemove $((X + 400)) $((Y + 244)) click 1"
state 4 | grep -q ' dialog=CEditNameDlg ' || report "the click on Play did not open the name dialog"
# Nine letters with Shift on every other one, then Enter: all in one tick.
burst "type --delay 0 AbCdEfGhI" "key Return"
state 5 | grep -q ' current=ABCDEFGHI ' || report "the typed name did not arrive whole and accepted: $(state 5)"

wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || report "the game ended with status $status"

# On screen: the options cover the menu's panel where they open.
region=600x380+100+140
for shot in menu options; do
  convert "$artefacts/$shot.png" -crop "$region" +repage "$work/$shot-region.png" || report "no $shot shot"
done
changed=$(compare -metric AE -fuzz 10% "$work/menu-region.png" "$work/options-region.png" null: 2>&1 | cut -d' ' -f1)
[ -n "$changed" ] && [ "${changed%.*}" -gt $((600 * 380 / 3)) ] ||
  report "the options are not on the screen: $changed pixels of their rectangle changed"
echo "quick clicks and typing: every click and key arrived (shots in $artefacts)"
