#!/usr/bin/env bash
# The game on a desktop with a window manager (openbox), driven by real X
# input as a player drives it, another program's window (xmessage) open.
#  - Full screen (the default renderer, OpenGL, OpenGL driven as a graphics
#    card, the software renderer): the window is in the manager's full-screen
#    state, not kept above other windows, and the picture fills the
#    display. Alt+Tab (openbox's own binding) makes the other program active
#    and shows it: the game is minimised. Alt+Tab again brings the game back
#    to full screen with its picture whole, and the first click on the
#    menu's Options button opens them; then the keys act: Tab moves the
#    keyboard to the sound slider, Enter is OK's and closes them, Down moves
#    on from the Options button.
#  - In a window (the software renderer): a press on the game's window, the
#    other program activated while it is held and the button released over
#    that program; a click on Options brings the game back and opens them
#    (the manager gives the focus on that very press), and the keys act as
#    above.
#  - In a level, full screen (the default renderer): the in-level menu open
#    with the keyboard on Continue, Enter is pressed (a frame takes it) and
#    released as another program is activated at once; once the game is
#    brought back the menu is closed.
# One game from a fresh data folder per run, on an X server of its own.
#   desktop.sh GAME PACK ARTEFACTS
set -uo pipefail
game=$1 pack=$2 artefacts=$3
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

# The share (per cent) of lit pixels of a region of a shot, sampled.
lit() {
  convert "$1" -crop "$2" +repage -sample 50% -threshold 4% -format '%[fx:int(100*mean)]' info:
}
# The share (per cent) of the pixels that differ between two shots of the
# screen, sampled.
differs() {
  convert "$1" -sample 25% "$work/differs-a.ppm" && convert "$2" -sample 25% "$work/differs-b.ppm" || return 1
  local changed
  changed=$(compare -metric AE -fuzz 10% "$work/differs-a.ppm" "$work/differs-b.ppm" null: 2>&1 | cut -d' ' -f1)
  echo $((100 * ${changed%.*} / ((screen_w / 4) * (screen_h / 4))))
}
# Waits up to ten seconds for a condition (a command), else fails with WHAT
# and what the condition last saw, when it says ($seen).
within() {
  local what=$1 end=$((SECONDS + 10))
  shift
  seen=
  until "$@"; do
    [ $SECONDS -lt $end ] || report "$what${seen:+: $seen}"
    sleep 0.1
  done
}
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
iconic() { xprop -id "$wid" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
# Shown at full screen over the display: the manager's state and the
# window's place, which a manager bringing a window back may set a moment
# after the state.
over_display() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  seen="at $X,$Y ${WIDTH}x$HEIGHT, $(xprop -id "$wid" WM_STATE _NET_WM_STATE 2>/dev/null | grep -v 'icon window' |
    tr -s '\t\n' '  ')"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "0,0,$screen_w,$screen_h" ] && [[ $seen == *"window state: Normal"* ]] &&
    [[ $seen == *_NET_WM_STATE_FULLSCREEN* ]]
}
# The picture fills the display: at least 90 % of each 8-pixel edge strip
# lit (no bar at 4:3, nothing left out of a whole picture).
fills_display() {
  local shot=$1 when=$2 strip share
  for strip in "${screen_w}x8+0+0" "${screen_w}x8+0+$((screen_h - 8))" "8x${screen_h}+0+0" \
    "8x${screen_h}+$((screen_w - 8))+0"; do
    share=$(lit "$shot" "$strip")
    [ "$share" -ge 90 ] || report "$renderer: the picture does not fill the display $when: $share% of $strip lit"
  done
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
  local region="${other_w}x${other_h}+$((screen_w - other_w))+$((screen_h - other_h))" share
  xdotool key alt+Tab
  within "$renderer: Alt+Tab did not make the other program active" active_is "$over"
  within "$renderer: the game was not minimised when the other program took the focus" iconic
  import -window root "$work/away.png" || report "$renderer: no shot of the screen"
  share=$(differs "$work/full.png" "$work/away.png")
  [ "$share" -ge 50 ] || report "$renderer: the game still covers the display ($share% changed)"
  # The other program shows: its light background where the game was.
  share=$(convert "$work/away.png" -crop "$region" +repage -colorspace gray -threshold 60% \
    -format '%[fx:int(100*mean)]' info:)
  [ "$share" -ge 50 ] || report "$renderer: the other program is not on the screen ($share% of it light)"
  xdotool key alt+Tab
  within "$renderer: Alt+Tab did not bring the game back" active_is "$wid"
  within "$renderer: the game did not come back to full screen over the display" over_display
  sleep 0.5 # a frame or two drawn
  import -window root "$work/back.png" || report "$renderer: no shot of the screen"
  fills_display "$work/back.png" "once back"
  share=$(differs "$work/full.png" "$work/back.png")
  [ "$share" -le 10 ] || report "$renderer: the picture once back is not the menu's ($share% differ)"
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
for run in "D3D8 full" "OpenGL full" "OpenGL-hw full" "SFTW full" "SFTW window"; do
  read -r renderer mode <<< "$run"
  script="$menu_script"
  [ "$renderer" = D3D8 ] && script+="$level_script"
  script+="quit
"
  hardware=0
  [ "$renderer" = OpenGL-hw ] && hardware=1
  open_other
  ENGINE_GL_AS_HARDWARE=$hardware start "$renderer-$mode" "$script" "${renderer%-hw}" "$mode"
  expect 1 "$renderer: the menu does not start with the keyboard on Play" focus=CMainMenuDlg/1001
  within "$renderer: the game did not get the focus" active_is "$wid"
  if [ "$mode" = full ]; then
    state=$(xprop -id "$wid" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_FULLSCREEN* ]] ||
      report "$renderer: the window is not in the manager's full-screen state: $state"
    [[ $state != *_NET_WM_STATE_ABOVE* ]] || report "$renderer: the full-screen window is kept above others: $state"
    [ "$X,$Y" = 0,0 ] || report "$renderer: the full-screen window is at $X,$Y"
    import -window root "$work/full.png" || report "$renderer: no shot of the screen"
    fills_display "$work/full.png" "at the start"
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
    within "$renderer: the game was not minimised when the other program took the focus" iconic
    xdotool key alt+Tab
    within "$renderer: Alt+Tab did not bring the game back" active_is "$wid"
    expect_within 30 8 "$renderer: Enter released just before the focus went did not close the in-level menu" \
      menu_open=0
  fi
  close_other
  finish
  echo "$renderer ($mode): back from another program, the first click acted, then the keys"
done
echo "on a desktop with a window manager: the game made way for another program and came back whole"
