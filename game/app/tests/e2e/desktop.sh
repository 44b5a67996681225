#!/usr/bin/env bash
# The game on a desktop with a window manager (openbox), driven by real X
# input as a player drives it, another program's window (xmessage) open.
#  - Full screen (the default renderer, OpenGL, OpenGL driven as a graphics
#    card, the software renderer): the window is in the manager's full-screen
#    state, not kept above other windows, and the picture fills the
#    display. Alt+Tab (openbox's own binding) makes the other program active
#    and shows it: the game is minimised. Alt+Tab again brings the game back
#    to full screen with its picture whole within the return's bound (the
#    time logged), and the first click on the menu's Options button opens
#    them; then the keys act: Tab moves the keyboard to the sound slider,
#    Enter is OK's and closes them, Down moves on from the Options button.
#  - In a window (the software renderer): a press on the game's window, the
#    other program activated while it is held and the button released over
#    that program; a click on Options brings the game back and opens them
#    (the manager gives the focus on that very press), and the keys act as
#    above. Switched to full screen through the options, the game is at
#    full screen as above, not kept above other windows; switched back, in
#    a window, not kept above either; the keys act.
#  - In a level, full screen (the default renderer): the in-level menu open
#    with the keyboard on Continue, Enter is pressed (a frame takes it) and
#    released as another program is activated at once; once the game is
#    brought back the menu is closed.
# One game from a fresh data folder per run, on an X server of its own.
#   desktop.sh GAME PACK ARTEFACTS ["RENDERER full|window"...]
set -uo pipefail
game=$1 pack=$2 artefacts=$3
shift 3
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=("D3D8 full" "OpenGL full" "OpenGL-hw full" "SFTW full" "SFTW window")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage import convert compare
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
# In a window of 800 x 600, not in the manager's full-screen state, not
# kept above others.
windowed() {
  window_place
  seen="${WIDTH}x$HEIGHT, $(xprop -id "$wid" _NET_WM_STATE 2>/dev/null)"
  [ "${WIDTH}x$HEIGHT" = 800x600 ] && [[ $seen != *_NET_WM_STATE_FULLSCREEN* ]] && [[ $seen != *_NET_WM_STATE_ABOVE* ]]
}
# The other program shows where the game was: the screen changed from the
# game's full-screen picture, and the other program's light background is
# in its corner.
away_now() {
  local region="${other_w}x${other_h}+$((screen_w - other_w))+$((screen_h - other_h))" changed light
  import -window root "$work/away.png" || { seen="no shot of the screen"; return 1; }
  changed=$(differs "$work/full.png" "$work/away.png")
  light=$(convert "$work/away.png" -crop "$region" +repage -colorspace gray -threshold 60% \
    -format '%[fx:int(100*mean)]' info:)
  seen="$changed% of the screen changed, $light% of the other program's corner light (shot $work/away.png)"
  [ "$changed" -ge 50 ] && [ "$light" -ge 50 ]
}
# switch_mode STEP: the options' window check box, as a player switches
# between a window and full screen (the Options button, the check box at
# 114, 184 in the options at 100, 140, then OK at 24, 306 in them), the
# options open at step STEP and closed at the next.
switch_mode() {
  eval "xdotool $(menu_button 1)"
  expect_within 30 "$1" "$renderer: the click on Options did not open them" dialog=COptionsDlg
  click_window_mode_and_ok
  expect_within 30 $(($1 + 1)) "$renderer: the click on OK did not close the options" menu=idle
}
open_other() {
  xmessage -geometry ${other_w}x${other_h}-0-0 "another program" 2>/dev/null &
  other=$!
  over=$(xdotool search --sync --pid "$other" --classname xmessage | head -1)
  [ -n "$over" ] || report "$renderer: no other window"
}
close_other() {
  kill "$other"
  wait "$other" 2>/dev/null
  other=
}
# The full-screen game is active; Alt+Tab to the other program and back.
switch_away_and_back() {
  xdotool key alt+Tab
  wait_for 60 "$renderer: Alt+Tab did not make the other program active" active_is "$over"
  wait_for 60 "$renderer: the game was not minimised when the other program took the focus" iconic
  wait_for 60 "$renderer: the other program is not shown in the game's place" away_now
  mark_return
  xdotool key alt+Tab
  wait_for 60 "$renderer: Alt+Tab did not bring the game back" active_is "$wid"
  full_screen "$renderer: back with Alt+Tab"
  picture_back "$work/full.png" "$work/back.png" "$renderer: back with Alt+Tab"
}

# The splash and the intro run on the scripted clock; the menu then waits
# for the player at the display's rate. The menu's buttons: Play (focus
# 1001) to Quit (1005), one under the other. In the default renderer's run
# the player then goes on into the first level and opens its menu (Escape),
# which has the keys on Continue (1002).
menu_script="exit-cap 60000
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
"
level_script="pace off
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
"
# In the window's run the player then switches to full screen through the
# options and back.
switch_script="wait dialog=COptionsDlg
+30 dump
wait menu=idle
+30 dump
"
for run in "${runs[@]}"; do
  read -r renderer mode <<< "$run"
  script="$menu_script"
  [ "$renderer" = D3D8 ] && script+="$level_script"
  [ "$mode" = window ] && script+="$switch_script${switch_script}wait focus=CMainMenuDlg/1003
dump
"
  script+="quit
"
  hardware=0
  [ "$renderer" = OpenGL-hw ] && hardware=1
  open_other
  ENGINE_GL_AS_HARDWARE=$hardware start "$renderer-$mode" "$script" "${renderer%-hw}" "$mode"
  expect 1 "$renderer: the menu does not start with the keyboard on Play" focus=CMainMenuDlg/1001
  wait_for 60 "$renderer: the game did not get the focus" active_is "$wid"
  if [ "$mode" = full ]; then
    full_screen "$renderer: at the start"
    picture_whole - "$work/full.png" "$renderer: the picture does not fill the display at the start"
    switch_away_and_back
  else
    # A press on the menu's background, the other program activated while
    # it is held (as one that pops up), and the button released over it.
    xdotool mousemove --sync $(screen_point 700 560) mousedown 1 sleep 0.2
    xdotool windowactivate --sync "$over" || report "$renderer: the other window was not activated"
    xdotool mousemove --sync $((screen_w - other_w / 2)) $((screen_h - other_h / 2)) sleep 0.2 mouseup 1
    active_is "$wid" && report "$renderer: the game is still the active window"
  fi
  # A click held a fifth of a second on Options, as a hand clicks: in a
  # window it also brings the game back.
  xdotool mousemove --sync $(screen_point 400 306) mousedown 1 sleep 0.2 mouseup 1
  expect_within 30 2 "$renderer: the first click on the game did not open the options" dialog=COptionsDlg
  burst "key Tab"
  expect_within 30 3 "$renderer: Tab after the click did not move the keyboard to the sound" focus=COptionsDlg/1021
  burst "key Return"
  expect_within 30 4 "$renderer: Enter did not close the options" menu=idle focus=CMainMenuDlg/1002
  burst "key Down"
  expect_within 30 5 "$renderer: Down did not move the keyboard from Options" focus=CMainMenuDlg/1003
  if [ "$renderer" = D3D8 ]; then
    expect 6 "$renderer: the in-level menu does not have the keyboard on Continue" menu_open=1 \
      focus=CGameMenuDlg/1002
    # Enter pressed, taken by a frame; released as the other program is
    # activated at once: the release and the loss of the focus come in one
    # go.
    burst "keydown Return"
    expect_within 30 7 "$renderer: Enter did not press Continue" capture=CGameMenuDlg/1002
    burst "keyup Return" "windowactivate --sync $over"
    wait_for 60 "$renderer: the game was not minimised when the other program took the focus" iconic
    # Back with Alt+Tab: the game's next step, its last, is the judge (it
    # may end the game before another look at the window).
    xdotool key alt+Tab
    expect_within 60 8 "$renderer: Enter released just before the focus went did not close the in-level menu" \
      menu_open=0
  fi
  if [ "$mode" = window ]; then
    # To full screen through the options, as a player switches, and back:
    # the manager shows the game over the display, not kept above others,
    # then in its window again.
    switch_mode 6
    full_screen "$renderer: switched from a window to full screen"
    picture_whole - "$work/switched.png" "$renderer: the picture does not fill the display once switched"
    switch_mode 8
    wait_for 60 "$renderer: switched back, the game is not in a window" windowed
    burst "key Down"
    expect_within 30 10 "$renderer: Down after the switches did not move the keyboard from Options" \
      focus=CMainMenuDlg/1003
  fi
  close_other
  finish
  echo "$renderer ($mode): back from another program, the first click acted, then the keys"
done
echo "on a desktop with a window manager: the game made way for another program and came back whole"
