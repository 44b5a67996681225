#!/usr/bin/env bash
# The switch from a window to full screen through the options, with each
# renderer, as a player makes it (real X clicks on a game started in an
# 800 x 600 window on the 1024 x 768 screen). The game stops itself right
# after the window took its new size (ENGINE_STOP_AFTER=resize), before the
# renderer draws or presents anything at that size: the screen then shows
# what the window system carried over from the window, which must not be
# the old picture (unscaled in the top-left corner, black around it).
#   fullscreen.sh GAME PACK ARTEFACTS
set -uo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input import
need_game_and_pack
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
[ "$screen_w" -gt 800 ] && [ "$screen_h" -gt 600 ] || fail "the screen is ${screen_w}x${screen_h}: no larger than the window"

fresh_artefacts
end_game_on_exit
work=
report() {
  echo "FAIL: $*"
  [ -n "$work" ] && { echo "--- stdout"; grep -v '^SOUND ' "$work/stdout.txt" | tail -n 10; echo "--- stderr"; tail -n 10 "$work/stderr.txt"; }
  exit 1
}
# Waits for step N's STATE line (two minutes only end a hung run).
state() {
  local n=$1 end=$((SECONDS + 120))
  while [ $SECONDS -lt $end ]; do
    grep '^STATE ' "$work/stdout.txt" | sed -n "${n}p" | grep -q . && return 0
    kill -0 "$pid" 2>/dev/null || report "the game ended before step $n"
    sleep 0.1
  done
  report "no step $n"
}
stopped() { [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = T ]; }

for renderer in D3D8 OpenGL SFTW; do
  work="$artefacts/$renderer"
  new_run "$work" "$renderer" "$pack"
  printf '%s' "pace on
exit-cap 60000
wait screen=CPartMainMenu menu=idle
dump
wait dialog=COptionsDlg
+30 dump
wait menu=idle
+30 dump
quit
" > "$work/run/script.txt"
  (cd "$work/run" &&
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ENGINE_AUTOTEST="$work/run/script.txt" \
      ENGINE_AUTOTEST_WINDOW_INPUT=1 ENGINE_STOP_AFTER=resize SDL_VIDEODRIVER=x11 LP_NUM_THREADS=1 \
      exec "$game" >"$work/stdout.txt" 2>"$work/stderr.txt") &
  pid=$!
  state 1
  wid=$(xdotool search --all --pid "$pid" --name '^Tamberwickson$' 2>/dev/null | head -1)
  [ -n "$wid" ] || report "no window titled Tamberwickson"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || report "$renderer: the window is ${WIDTH}x${HEIGHT}"
  # The menu's Options button (the demo's main panel at 262, 186; the
  # button 28, 94 in it, 220 x 52).
  xdotool mousemove $((X + 400)) $((Y + 306)) click 1
  state 2
  # The options (at 100, 140): the window check box (114, 184 in them, 32 x
  # 32) off, then OK (24, 306, 150 x 46).
  xdotool mousemove $((X + 230)) $((Y + 340)) click 1
  sleep 0.3
  xdotool mousemove $((X + 199)) $((Y + 469)) click 1
  end=$((SECONDS + 120))
  until stopped; do
    kill -0 "$pid" 2>/dev/null || report "$renderer: the game ended before the switch"
    [ $SECONDS -lt $end ] || report "$renderer: no switch to full screen after the click on OK"
    sleep 0.05
  done
  import -window root "$work/switch.png" || report "$renderer: no shot of the screen"
  kill -CONT "$pid"
  wait "$pid"
  status=$?
  pid=
  [ "$status" = 0 ] || report "$renderer: the game ended with status $status"
  # The old picture: the window's top-left 800 x 600 lit, the rest of the
  # screen black.
  inside=$(lit_share "$work/switch.png" 800x600+0+0)
  outside=$(lit_share "$work/switch.png" $((screen_w - 800))x${screen_h}+800+0)
  echo "$renderer: at the switch $inside% of the old window's place lit, $outside% of the strip right of it"
  if [ "$inside" -gt 30 ] && [ "$outside" -lt 2 ]; then
    report "$renderer: the screen showed the old 800x600 picture at the new size (shot in $work/switch.png)"
  fi
done
echo "full screen: no renderer showed the old picture at the new size (shots in $artefacts)"
