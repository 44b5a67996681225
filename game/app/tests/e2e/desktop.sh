#!/usr/bin/env bash
# The game on a desktop with a window manager (openbox), driven by real X
# input as a player drives it, another program's window (xmessage) open, in
# the orders of events a player's hand makes that the table of desktops
# (desktops.sh: every renderer at full screen under each manager) does not:
#  - In a window (the software renderer): a press on the game's window, the
#    other program activated while it is held and the button released over
#    that program; a click on Options brings the game back and opens them
#    (the manager gives the focus on that very press), and the keys act:
#    Tab moves the keyboard to the sound slider, Enter is OK's and closes
#    them, Down moves on from the Options button.
#  - In a level, full screen (Direct3D 8): the in-level menu open with the
#    keyboard on Continue, Enter is pressed (a frame takes it) and released
#    as another program is activated at once; once the game is brought back
#    (Alt+Tab) the menu is closed.
# One game from a fresh data folder per run, on an X server of its own.
#   desktop.sh GAME PACK ARTEFACTS [window|level...]
set -uo pipefail
game=$1 pack=$2 artefacts=$3
shift 3
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(window level)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage xprop
need_game_and_pack

fresh_artefacts
start_window_manager
end_game_on_exit
other=
at_exit '[ -n "$other" ] && kill "$other" 2>/dev/null'
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# The other program's window, at the display's bottom right corner (clear
# of the menu's buttons in a window).
other_w=240 other_h=60

iconic() {
  seen=$(xprop -id "$wid" WM_STATE 2>/dev/null | grep 'window state')
  [[ $seen == *Iconic* ]]
}
open_other() {
  xmessage -geometry ${other_w}x${other_h}-0-0 "another program" 2>/dev/null &
  other=$!
  over=$(timeout 60 xdotool search --sync --pid "$other" --classname xmessage | head -1)
  [ -n "$over" ] || fail_and_end "$run: no other window"
}
close_other() {
  kill "$other"
  wait "$other" 2>/dev/null
  other=
}

# The splash and the intro run on the scripted clock; the menu then waits
# for the player at the display's rate. The menu's buttons: Play (focus
# 1001) to Quit (1005), one under the other.
window_script="exit-cap 60000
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
# The player goes on into the first level and opens its menu (Escape),
# which has the keys on Continue (1002).
level_script="exit-cap 60000
wait screen=CPartMainMenu menu=idle
autoplay name=TESTER until screen=CPartGame hint=1 max 20000
autoplay until screen=CPartGame hint=0 menu_open=0 dialog=- playing=1 max 3000
key Esc
wait menu_open=1
pace on
+30 dump
wait capture=CGameMenuDlg/1002
dump
wait menu_open=0
+5 dump
quit
"
for run in "${runs[@]}"; do
  open_other
  case $run in
    window)
      start "$run" "$window_script" SFTW window
      expect 1 "$run: the menu does not start with the keyboard on Play" focus=CMainMenuDlg/1001
      wait_for 60 "$run: the game did not get the focus" active_is "$wid"
      # A press on the menu's background, the other program activated while
      # it is held (as one that pops up), and the button released over it.
      xdotool mousemove --sync $(screen_point 700 560) mousedown 1 sleep 0.2
      xdotool windowactivate --sync "$over" || fail_and_end "$run: the other window was not activated"
      xdotool mousemove --sync $((screen_w - other_w / 2)) $((screen_h - other_h / 2)) sleep 0.2 mouseup 1
      active_is "$wid" && fail_and_end "$run: the game is still the active window"
      # A click held a fifth of a second on Options, as a hand clicks, also
      # brings the game back.
      xdotool mousemove --sync $(screen_point 400 306) mousedown 1 sleep 0.2 mouseup 1
      expect_within 30 2 "$run: the first click on the game did not open the options" dialog=COptionsDlg
      burst "key Tab"
      expect_within 30 3 "$run: Tab after the click did not move the keyboard to the sound" focus=COptionsDlg/1021
      burst "key Return"
      expect_within 30 4 "$run: Enter did not close the options" menu=idle focus=CMainMenuDlg/1002
      burst "key Down"
      expect_within 30 5 "$run: Down did not move the keyboard from Options" focus=CMainMenuDlg/1003
      echo "$run: a press released over another program, then the click that brought the game back acted, then the keys"
      ;;
    level)
      start "$run" "$level_script" D3D8 full
      expect 1 "$run: the in-level menu does not have the keyboard on Continue" menu_open=1 \
        focus=CGameMenuDlg/1002
      wait_for 60 "$run: the game did not get the focus" active_is "$wid"
      full_screen "$run: in the level"
      # Enter pressed, taken by a frame; released as the other program is
      # activated at once: the release and the loss of the focus come in one
      # go.
      burst "keydown Return"
      expect_within 30 2 "$run: Enter did not press Continue" capture=CGameMenuDlg/1002
      burst "keyup Return" "windowactivate --sync $over"
      wait_for 60 "$run: the game was not minimised when the other program took the focus" iconic
      # Back with Alt+Tab: the game's next step, its last, is the judge (it
      # may end the game before another look at the window).
      xdotool key alt+Tab
      expect_within 60 3 "$run: Enter released just before the focus went did not close the in-level menu" \
        menu_open=0
      echo "$run: Enter released as another program took the focus closed the in-level menu"
      ;;
    *) fail_and_end "no run $run (window or level)" ;;
  esac
  close_other
  finish
done
echo "on a desktop with a window manager: a press and a key let go as another program took the focus acted"
