#!/usr/bin/env bash
# The full-screen game on the desktop of a tiling window manager (i3), which
# ignores a request to iconify a window, as most tiling managers do, driven
# by real X input as a player drives it; another program's window
# (xmessage) is open on the same workspace. Settings.xml asks for full
# screen, the default renderer and OpenGL in turn (the software renderer
# too when named):
#  - Alt+2 shows the empty workspace 2, Alt+1 the game's again: the game is
#    back in the manager's full-screen state over the whole display, its
#    picture whole, and the first click on the menu's Options button opens
#    them; the keys act after it.
#  - The other program activated on the game's workspace: once the game
#    has stepped aside, the screen shows that program (its rectangle white,
#    as xmessage draws it), and keeps showing it (the game's window must not
#    float over it); the game activated again: back as above.
# The full-screen state and the other program's picture must hold for a
# second, not be caught once in the middle of a change.
# One game from a fresh data folder per run, on an X server of its own
# (the CTest's is 1024 x 768, the picture's shape).
#   tiling.sh GAME PACK ARTEFACTS [RENDERER...]
set -uo pipefail
game=$1 pack=$2 artefacts=$3
shift 3
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=(D3D8 OpenGL)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage xwininfo import convert compare identify
need_game_and_pack

fresh_artefacts
start_window_manager i3
end_game_on_exit
other_pid=
at_exit '[ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null'

# The other program's rectangle on the screen shows its white background.
other_shown() { shows_white "$other" "$work/away.png"; }
# The game's window hidden with its workspace.
hidden() {
  seen=$(xwininfo -id "$wid" 2>/dev/null | grep 'Map State')
  [[ $seen != *IsViewable* ]]
}
# back WHAT STEP: the game, brought back, is at full screen with its
# picture whole within the return's bound; the first click on Options opens
# them (step STEP), Tab moves the keyboard into them, Enter closes them.
back() {
  local what=$1 n=$2
  wait_for 60 "$renderer: $what: the game is not the active window" active_is "$wid"
  full_screen_held "$renderer: $what"
  picture_back "$work/start.png" "$work/$(echo "$what" | tr ' ' -).png" "$renderer: $what"
  xdotool mousemove --sync $(screen_point 400 306) mousedown 1 sleep 0.2 mouseup 1
  expect_within 30 "$n" "$renderer: $what: the first click on the game did not open the options" dialog=COptionsDlg
  burst "key Tab"
  expect_within 30 $((n + 1)) "$renderer: $what: Tab did not move the keyboard to the sound" focus=COptionsDlg/1021
  burst "key Return"
  expect_within 30 $((n + 2)) "$renderer: $what: Enter did not close the options" menu=idle
}

# The splash and the intro run on the scripted clock; the menu then waits
# for the player at the display's rate.
options="wait dialog=COptionsDlg
+30 dump
wait focus=COptionsDlg/1021
dump
wait menu=idle
+30 dump
"
script="exit-cap 60000
wait screen=CPartMainMenu menu=idle
pace on
dump
$options${options}quit
"
for renderer in "${renderers[@]}"; do
  xmessage "another program" 2>/dev/null &
  other_pid=$!
  other=$(xdotool search --sync --pid "$other_pid" --classname xmessage | head -1)
  [ -n "$other" ] || report "$renderer: no other program's window"
  start "$renderer" "$script" "$renderer" full
  expect 1 "$renderer: the menu does not start with the keyboard on Play" focus=CMainMenuDlg/1001
  wait_for 60 "$renderer: the game did not get the focus" active_is "$wid"
  full_screen_held "$renderer: at the start"
  log="$(data_folder "$work")/Tamberwickson.log"
  picture_whole - "$work/start.png" "$renderer: the picture does not fill the display at the start"

  # Away to the other workspace for a while, and back.
  xdotool key alt+2
  wait_for 60 "$renderer: Alt+2 did not hide the game" hidden
  sleep 1 # the player looks at the other workspace
  mark_return
  xdotool key alt+1
  back "back from another workspace" 2

  # The other program on the game's workspace activated, then the game.
  asked=$(grep -c "asked to minimise" "$log")
  xdotool windowactivate "$other"
  wait_for 60 "$renderer: the other program was not activated" active_is "$other"
  wait_for 60 "$renderer: the game did not step aside for the other program" logged_more "$asked" "asked to minimise"
  held 60 "$renderer: the other program is not shown while the game is away" other_shown
  echo "$renderer: the other program shown while the game is away: $seen"
  mark_return
  xdotool windowactivate "$wid"
  back "back from another window" 5

  finish
  kill "$other_pid" 2>/dev/null
  wait "$other_pid" 2>/dev/null
  other_pid=
  echo "$renderer: under i3, back from another workspace and another window at full screen, whole, the first click acted;" \
    "the other program shown while away ($white_share% of it)"
done
echo "on a tiling desktop (i3): the full-screen game came back at full screen, whole, with ${renderers[*]}"
