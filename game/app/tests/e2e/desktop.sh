#!/usr/bin/env bash
# The game on a desktop with a window manager (openbox), driven by real X
# input as a player drives it: the default renderer and OpenGL at full
# screen, the software renderer in a window. At full screen the window is
# in the manager's full-screen state and the picture fills the display.
# Another program's window is activated; a click on the menu's Options
# button brings the game back and opens the options (the manager gives the
# focus on that very press); then the keys act: Tab moves the keyboard to
# the sound slider, Enter is OK's and closes them, Down moves on from the
# Options button. One game from a fresh data
# folder per renderer, on an X server of its own.
#   desktop.sh GAME PACK ARTEFACTS
set -uo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage import convert
need_game_and_pack

fresh_artefacts
start_window_manager
end_game_on_exit
other=
at_exit '[ -n "$other" ] && kill "$other" 2>/dev/null'
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# The share (per cent) of lit pixels of a region of a shot, sampled.
lit() {
  convert "$1" -crop "$2" +repage -sample 50% -threshold 4% -format '%[fx:int(100*mean)]' info:
}

# The splash and the intro run on the scripted clock; the menu then waits
# for the player at the display's rate. The menu's buttons: Play (focus
# 1001) to Quit (1005), one under the other.
script="exit-cap 60000
wait screen=CPartMainMenu menu=idle
pace on
dump
wait dialog=COptionsDlg
+30 dump
wait focus=COptionsDlg/1021
dump
wait menu=idle
+30 dump
wait focus=CMainMenuDlg/1003
dump
quit
"
for run in "D3D8 full" "OpenGL full" "SFTW window"; do
  read -r renderer mode <<< "$run"
  start "$renderer" "$script" "$renderer" "$mode"
  expect 1 "$renderer: the menu does not start with the keyboard on Play" focus=CMainMenuDlg/1001
  if [ "$mode" = full ]; then
    xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
      report "$renderer: the window is not in the manager's full-screen state: $(xprop -id "$wid" _NET_WM_STATE)"
    [ "$X,$Y" = 0,0 ] || report "$renderer: the full-screen window is at $X,$Y"
    import -window root "$work/full.png" || report "$renderer: no shot of the screen"
    # The menu's picture reaches every edge of the display (no bar at 4:3).
    for strip in "${screen_w}x8+0+0" "${screen_w}x8+0+$((screen_h - 8))" "8x${screen_h}+0+0" \
      "8x${screen_h}+$((screen_w - 8))+0"; do
      share=$(lit "$work/full.png" "$strip")
      [ "$share" -ge 90 ] || report "$renderer: the picture does not fill the display: $share% of $strip lit"
    done
  fi

  # Another program's window takes the focus, clear of the Options button.
  xmessage -geometry 240x60-0-0 "another program" 2>/dev/null &
  other=$!
  over=$(xdotool search --sync --pid "$other" --classname xmessage | head -1)
  [ -n "$over" ] || report "$renderer: no other window"
  xdotool windowactivate --sync "$over" || report "$renderer: the other window was not activated"
  [ "$(xdotool getactivewindow)" != "$wid" ] || report "$renderer: the game is still the active window"
  # A click held a fifth of a second on Options, as a hand clicks.
  xdotool mousemove --sync $(screen_point 400 306) mousedown 1 sleep 0.2 mouseup 1
  expect 2 "$renderer: the click that brought the game back did not open the options" dialog=COptionsDlg
  kill "$other"
  wait "$other" 2>/dev/null
  other=
  burst "key Tab"
  expect 3 "$renderer: Tab after the click did not move the keyboard to the sound" focus=COptionsDlg/1021
  burst "key Return"
  expect 4 "$renderer: Enter did not close the options" menu=idle focus=CMainMenuDlg/1002
  burst "key Down"
  expect 5 "$renderer: Down did not move the keyboard from Options" focus=CMainMenuDlg/1003
  finish
  echo "$renderer ($mode): the click that brought the game back acted, then the keys"
done
echo "on a desktop with a window manager: each renderer took the activating click and the keys"
