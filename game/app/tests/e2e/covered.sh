#!/usr/bin/env bash
# The game's window covered by another program's and given back, driven by
# real X input: another window (xmessage, the screen's size) is mapped over
# the main menu and takes the keyboard focus (a manager activates it), a
# key typed meanwhile goes to it, then it goes away. Without a window
# manager the focus falls back to the root window, so the game is not
# active again and a click beside the menu's buttons (as a player clicks to
# bring the game back) waits; then the game's window is given the focus.
# Under one (`wm`: openbox) the manager hands the focus back when the cover
# goes, and the click lands on the active game; the game is activated
# after it, as the desktop's common.sh brings a window forward (bring_forward).
# Either way the keys act on the menu from where they
# were: Down, Tab and Enter move the focus and open the players' list. One
# game from a fresh data folder; the software renderer draws (the input is
# the matter here, and it costs least).
#   covered.sh GAME PACK ARTEFACTS [wm]
set -uo pipefail
game=$1 pack=$2 artefacts=$3 desktop=${4:-bare}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage
need_game_and_pack

fresh_artefacts
[ "$desktop" = wm ] && start_window_manager
end_game_on_exit
cover=
at_exit '[ -n "$cover" ] && kill "$cover" 2>/dev/null'
cover_gone() {
  seen=$(xdotool search --classname xmessage 2>/dev/null)
  seen=${seen:+the window $seen}
  [ -z "$seen" ]
}

# Paced frames, waits without a frame limit: see quickinput.sh. The menu's
# buttons have the ids 1001 (Play) to 1005 (Quit), one under the other.
start covered "pace on
exit-cap 60000
wait screen=CPartMainMenu menu=idle
dump
wait focus=CMainMenuDlg/1002
dump
wait focus=CMainMenuDlg/1003
dump
wait focus=CMainMenuDlg/1004
dump
wait dialog=CPlayersDlg
+30 dump
quit
"
expect 1 "the menu does not start with the keyboard on Play" focus=CMainMenuDlg/1001
burst "key Down"
expect 2 "Down did not move the keyboard to Options" focus=CMainMenuDlg/1002

xmessage -geometry 1024x768+0+0 "another program" 2>/dev/null &
cover=$!
over=$(xdotool search --sync --classname xmessage | head -1)
[ -n "$over" ] || fail_and_end "no window over the game"
bring_forward "$over" || fail_and_end "the covering window did not take the focus"
xdotool key Tab
kill "$cover"
wait "$cover" 2>/dev/null
cover=
# The X server destroys the window once it has seen its program go: the
# click below is for the game's window, not the cover's.
wait_for 60 "the covering window stays" cover_gone
# Beside the buttons, on the screen's background. The game reads the click
# before the focus given below: the X server keeps their order.
xdotool mousemove $((X + 700)) $((Y + 560)) click 1
bring_forward "$wid" || fail_and_end "the game's window did not take the focus back"
burst "key Down"
expect 3 "Down after the window came back did not act from Options" focus=CMainMenuDlg/1003
burst "key Tab"
expect 4 "Tab after the window came back did not act" focus=CMainMenuDlg/1004
burst "key Return"
expect 5 "Enter on Players did not open their list" dialog=CPlayersDlg
finish
echo "covered and given back ($desktop desktop): the keys act on the main menu from where they were"
