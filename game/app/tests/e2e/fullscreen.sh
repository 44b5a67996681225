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
[ "$screen_w" -gt 800 ] && [ "$screen_h" -gt 600 ] || fail_and_end "the screen is ${screen_w}x${screen_h}: no larger than the window"

fresh_artefacts
end_game_on_exit
stopped() { [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = T ]; }

for renderer in D3D8 OpenGL SFTW; do
  ENGINE_STOP_AFTER=resize LP_NUM_THREADS=1 start "$renderer" "pace on
exit-cap 60000
wait screen=CPartMainMenu menu=idle
dump
wait dialog=COptionsDlg
+30 dump
wait menu=idle
+30 dump
quit
" "$renderer"
  eval "xdotool $(menu_button 1)"
  state 2 >/dev/null
  click_window_mode_and_ok
  wait_for 120 "$renderer: no switch to full screen after the click on OK" stopped
  import -window root "$work/switch.png" || fail_and_end "$renderer: no shot of the screen"
  kill -CONT "$pid"
  finish
  # The old picture: the window's top-left 800 x 600 lit, the rest of the
  # screen black.
  inside=$(lit_share "$work/switch.png" 800x600+0+0)
  outside=$(lit_share "$work/switch.png" $((screen_w - 800))x${screen_h}+800+0)
  echo "$renderer: at the switch $inside% of the old window's place lit, $outside% of the strip right of it"
  if [ "$inside" -gt 30 ] && [ "$outside" -lt 2 ]; then
    fail_and_end "$renderer: the screen showed the old 800x600 picture at the new size (shot in $work/switch.png)"
  fi
done
echo "full screen: no renderer showed the old picture at the new size (shots in $artefacts)"
