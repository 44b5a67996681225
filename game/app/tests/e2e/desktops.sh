#!/usr/bin/env bash
# Every player action on every desktop: a table whose rows are the window
# managers (none, openbox, i3: a tiling manager) and whose columns are the
# renderers (D3D8, the first of the driver table; D3D8-hw, the same on the
# path a player with a graphics card takes, ENGINE_GL_AS_HARDWARE; OpenGL;
# SFTW). A cell is one game from a fresh data folder at full screen
# (Settings.xml names the renderer and full screen: a scripted game plays in
# a window otherwise) on a 1024 x 768 display, another program's window
# (xmessage) open on its workspace, driven by real X input as a player
# drives it, step by step:
#  a. The first switch to the other program after the start (openbox:
#     Alt+Tab; i3: the other program activated, as a task bar or a
#     notification activates it; no manager: the keyboard focus given to
#     it): under a manager the other program shows (its rectangle white,
#     held for a second; i3 may tile the game beside it). Then the game,
#     brought back the same way, is at full screen over the display (held
#     for a second), its picture whole within the return's bound
#     (common.sh's return_bound), and the first click on the menu's
#     Options button opens them; Enter closes them.
#  b. i3: Alt+2, and once the desktop is at rest, Alt+1: from the first
#     moment of the return until the picture is back whole, every shot of
#     the screen shows the game's picture, whole or in part, or black where
#     it is still to come, never squeezed or cut beside the other program;
#     the game's window, looked at every twentieth of a second until it has
#     held at full screen for a second, covers the display whenever shown.
#     Back at full screen as in a, the first click acts. A wrong look fails
#     the cell at its end: the game is back by then, and the later steps
#     run.
#  c. Options, "Play in a window", OK: the game goes on in a window of 800 x
#     600, not in the manager's full-screen state nor kept above others,
#     under i3 floating (not tiled), showing the picture one to one (as the
#     start's at that size). Under a manager, the other program brought
#     in front as in a, the first click on the game's Options button acts
#     (the manager gives the game the focus on that very press): the
#     options open, and Enter closes them. Through the options again, back
#     at full screen (held for a second), its picture whole.
#  d. openbox: the game minimised from outside (xdotool windowminimize),
#     then activated: back as in a. i3 ignores a request to minimise, and
#     with no manager nothing carries one out: the step is skipped there,
#     with a line saying so.
#  e. A player made (the headless player names one TESTER), then the window
#     destroyed from outside (xdotool windowclose): the game ends with
#     status 4, and the config it wrote holds the player, at full screen.
# Each cell runs in a process of its own, its window manager started
# afresh; every cell runs, whatever the others did, and a failure names the
# cell and the step ("i3/OpenGL: c. Options, window: ...") and what was
# seen. The row runs on an X server of the script's own; the shots stay in
# ARTEFACTS/RENDERER/game/work.
#   desktops.sh GAME PACK CFGTOOL ARTEFACTS none|openbox|i3 [RENDERER...]
set -uo pipefail
game=$1 pack=$2 cfgtool=$3 artefacts=$4 manager=$5
shift 5
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=(D3D8 D3D8-hw OpenGL SFTW)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
case $manager in
  none | openbox | i3) ;;
  *) fail_and_end "no window manager $manager (none, openbox or i3)" ;;
esac

# --- the row: the cells one after another, on a server of the script's own
if [ -z "${DESKTOPS_CELL:-}" ]; then
  [ -x "$cfgtool" ] || fail_and_end "no cfgtool at $cfgtool"
  fresh_artefacts
  own_x_server 1024x768x24
  need_x_input xmessage xprop import convert compare identify
  [ "$manager" != i3 ] || need_display python3
  failed=()
  for renderer in "${renderers[@]}"; do
    mkdir -p "$artefacts/$renderer"
    DESKTOPS_CELL=1 bash "$0" "$game" "$pack" "$cfgtool" "$artefacts/$renderer" "$manager" "$renderer" ||
      failed+=("$manager/$renderer")
  done
  [ ${#failed[@]} = 0 ] || fail_and_end "the cells ${failed[*]} failed (their lines above)"
  echo "under $manager, ${renderers[*]}: every player action passed (shots in $artefacts)"
  exit 0
fi

# --- one cell: the game with one renderer under one manager ---------------
renderer=${renderers[0]}
cell="$manager/$renderer"
need_game_and_pack
cfgtool=$(cd "$(dirname "$cfgtool")" && pwd)/$(basename "$cfgtool")
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# At the end the game goes first, waited for (ten seconds, then killed):
# the next cell's manager would manage what is left of its window.
end_game_on_exit
at_exit 'game_gone'
game_gone() {
  [ -n "${pid:-}" ] || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
other_pid=
at_exit '[ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null && wait "$other_pid" 2>/dev/null'
[ "$manager" = none ] || start_window_manager "$manager"

# The game in front: under a manager the active window, with none the one
# with the keyboard focus.
in_front() {
  if [ "$manager" = none ]; then
    local focus
    focus=$(xdotool getwindowfocus 2> /dev/null)
    seen="the keyboard focus is on $focus"
    [ "$focus" = "$1" ]
  else
    active_is "$1" && return 0
    # What the manager holds the window as, for the failure's line.
    window_states "$1"
    seen+="; the window $1: $look_states"
    return 1
  fi
}
# switch_to WINDOW: as the cell's desktop switches to it (a).
switch_to() {
  case $manager in
    openbox) xdotool key alt+Tab ;;
    i3) xdotool windowactivate "$1" ;;
    none) xdotool windowfocus "$1" ;;
  esac
}
# first_click WHEN: a click held a fifth of a second on the menu's Options
# button, as a hand clicks, opens them; Enter closes them. (The pointer may
# be there already: xdotool's --sync then waits seconds for a move.)
first_click() {
  window_place
  xdotool mousemove $(screen_point 400 306) mousedown 1 sleep 0.2 mouseup 1
  expect_within 30 $((++step)) "$1: the first click on Options did not open them" dialog=COptionsDlg
  burst "key Return"
  expect_within 30 $((++step)) "$1: Enter did not close the options" menu=idle
}
# back WHEN: the game, asked back (mark_return before), is in front at full
# screen, its picture whole within the return's bound (the shots end
# there), and stays at full screen (held); the first click acts.
back() {
  wait_for 60 "$1: the game is not in front" in_front "$wid"
  full_screen "$1"
  picture_back "$work/start.png" "$work/$2.png" "$1"
  full_screen_held "$1"
  first_click "$1"
}
hidden() {
  window_geometry "$wid"
  seen="Map State: $look_map"
  [ "$look_map" != IsViewable ]
}
iconic() {
  window_states "$wid"
  seen="window state: $look_wm_state"
  [ "$look_wm_state" = Iconic ]
}
# at_rest: nothing changed since the last look: the game's window (its
# place, size, mapping and state) and the game's log.
rest_look=
at_rest() {
  local look log_lines=()
  if window_geometry "$wid"; then
    window_states "$wid"
    look="at $look_x,$look_y ${look_w}x$look_h $look_map, $look_states"
  else
    look="no window"
  fi
  [ -f "$log" ] && mapfile -t log_lines < "$log"
  look+=", ${#log_lines[@]} lines logged"
  seen="$look"
  [ "$look" = "$rest_look" ]
  local same=$?
  rest_look=$look
  return $same
}
# windowed: the game in a window of 800 x 600, not in the manager's
# full-screen state nor kept above others; under i3 floating.
windowed() {
  window_place || { seen="no window"; return 1; }
  window_states "$wid"
  placement=
  [ "$manager" != i3 ] || i3_placement "$wid"
  seen="at $X,$Y ${WIDTH}x$HEIGHT, $look_states${placement:+, i3 holds it $placement}"
  [ "${WIDTH}x$HEIGHT" = 800x600 ] && [[ $look_net_states != *_NET_WM_STATE_FULLSCREEN* ]] &&
    [[ $look_net_states != *_NET_WM_STATE_ABOVE* ]] && { [ "$manager" != i3 ] || [ "$placement" = floating ]; }
}
# options_clear: the other program's window does not cover the point
# click_x, click_y (the game's Options button in its window).
options_clear() {
  [ "$manager" = openbox ] || return 0
  window_geometry "$other" || { seen="no window $other"; return 1; }
  seen="the other program at $look_x,$look_y ${look_w}x$look_h, the Options button at $click_x,$click_y"
  [ "$click_x" -lt "$look_x" ] || [ "$click_y" -lt "$look_y" ] || [ "$click_x" -ge $((look_x + look_w)) ] ||
    [ "$click_y" -ge $((look_y + look_h)) ]
}
# one_to_one: the window's rectangle on the screen shows the start's
# picture at 800 x 600 (at most a fifth of it differing: the menu moves);
# its edges lit (nothing of it left black, no other picture in it).
one_to_one() {
  local shot="$work/window.png" i share
  window_place || { seen="no window"; return 1; }
  if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + 800)) -gt "$screen_w" ] || [ $((Y + 600)) -gt "$screen_h" ]; then
    seen="the window at $X,$Y is not wholly on the display"
    return 1
  fi
  picture_figures screen "$shot" "800x600+$X+$Y" "$work/start-800x600.png" || { seen="no shot of the screen"; return 1; }
  for i in 0 1 2 3; do
    share=$((100 * EDGES[i] / EDGE_AREAS[i]))
    seen="$share% of the window's edge ${EDGE_STRIPS[i]} lit (shot $shot)"
    [ "$share" -ge 90 ] || return 1
  done
  seen="$DIFFERS% of the window's picture differs from the start's at 800x600 (shot $shot)"
  [ "$DIFFERS" -le 20 ]
}

# The game's script: the splash and the intro on the scripted clock, then
# the menu at the display's rate. Each time the options are opened and
# closed (a click, then Enter or OK) is a block; then Down, and the
# headless player makes a player; the game then waits for its window's end.
block="wait dialog=COptionsDlg
+30 dump
wait menu=idle
+30 dump
"
script="exit-cap 6000000
wait screen=CPartMainMenu menu=idle
pace on
dump
$block$block$block"
[ "$manager" = none ] || script+=$block
[ "$manager" = i3 ] && script+=$block
[ "$manager" = openbox ] && script+=$block
script+="wait focus=CMainMenuDlg/1003
dump
pace off
autoplay name=TESTER until profiles=1 max 3000
dump
pace on
wait screen=CPartWheel max 100000000
"

hardware=0 driver=$renderer
case $renderer in
  D3D8-hw) driver=D3D8 hardware=1 ;;
  D3D8 | OpenGL | SFTW) ;;
  *) fail_and_end "no renderer $renderer (D3D8, D3D8-hw, OpenGL or SFTW)" ;;
esac
# The other program's window: large, so that its text and button hold
# little of it.
other_shows() {
  kill -0 "$other_pid" 2>/dev/null || fail_and_end "$cell: the other program ended: $(tail -n 3 "$artefacts/xmessage.txt")"
  other=$(xdotool search --onlyvisible --pid "$other_pid" --classname xmessage 2>/dev/null | head -n 1)
  [ -n "$other" ] && return 0
  local window
  seen="no window of the other program's shown; xmessage's windows:"
  for window in $(xdotool search --classname xmessage 2>/dev/null); do
    window_geometry "$window"
    window_states "$window"
    seen+=" $window ${look_map:-gone} ${look_w:-}x${look_h:-} $look_states;"
  done
  return 1
}
xmessage -geometry 400x300 "another program" > "$artefacts/xmessage.txt" 2>&1 &
other_pid=$!
wait_for 60 "$cell: the other program's window does not show" other_shows
ENGINE_GL_AS_HARDWARE=$hardware start game "$script" "$driver" full
log="$(data_folder "$work")/Tamberwickson.log"
step=1
expect 1 "$cell: the menu does not start with the keyboard on Play" focus=CMainMenuDlg/1001
wait_for 60 "$cell: at the start: the game is not in front" in_front "$wid"
full_screen_held "$cell: at the start"
picture_whole - "$work/start.png" "$cell: at the start: the picture does not fill the display"
convert "$work/start.png" -resize '800x600!' "$work/start-800x600.png"
convert "$work/start.png" -sample 25% "$work/start-small.ppm"

# a. The first switch away after the start, and back.
when="$cell: a. the first switch to another program"
switch_to "$other"
wait_for 60 "$when: the other program is not in front" in_front "$other"
if [ "$manager" = none ]; then
  echo "$when: with no manager nothing raises the other program over the full-screen game: only the focus moved"
else
  held 60 "$when: the other program is not shown" shows_white "$other" "$work/away.png"
  echo "$when: the other program shown: $seen"
fi
mark_return
switch_to "$wid"
back "$cell: a. back from the other program" back-from-the-other-program

# b. Away to another workspace, and back, watched from the first moment.
if [ "$manager" = i3 ]; then
  when="$cell: b. back to the game's workspace"
  xdotool key alt+2
  wait_for 60 "$cell: b. Alt+2 did not hide the game" hidden
  held 60 "$cell: b. the desktop did not come to rest on the other workspace" at_rest
  mark_return
  watch_window
  xdotool key alt+1
  wait_for 60 "$when: the game is not in front" in_front "$wid"
  # The shots up to the picture back whole, the looks at the window until
  # it held at full screen for a second.
  full_screen "$when"
  picture_whole "$work/start.png" "$work/back-to-the-workspace.png" "$when: the picture is not whole"
  every_shot_whole_or_black "$when"
  returned_in_time "$when" whole_in 20 "$work/start.png"
  full_screen_held "$when"
  window_watched "$when"
  first_click "$when"
fi

# c. To a window through the options, and back to full screen.
when="$cell: c. Options, window"
eval "xdotool $(menu_button 1)"
expect_within 30 $((++step)) "$when: the click on Options did not open them" dialog=COptionsDlg
click_window_mode_and_ok
held 60 "$when: the game is not in a window of 800x600 (nor at full screen, nor above others)" windowed
echo "$when: $seen"
expect_within 30 $((++step)) "$when: the click on OK did not close the options" menu=idle
wait_for 60 "$when: the window does not show the picture one to one" one_to_one
echo "$when: $seen"
when="$cell: c. the first click on the game in a window, the other program active"
if [ "$manager" = none ]; then
  echo "$when: skipped: with no window manager a click gives no window the focus"
else
  window_place
  read -r click_x click_y < <(screen_point 400 306)
  # openbox keeps the other program where it placed it, over the game's
  # Options button once it is in front: it is moved aside (i3 tiles it
  # under the floating game).
  [ "$manager" != openbox ] || xdotool windowmove "$other" 0 0
  switch_to "$other"
  wait_for 60 "$when: the other program is not in front" in_front "$other"
  wait_for 60 "$when: the other program covers the game's Options button" options_clear
  first_click "$when"
  wait_for 60 "$when: the game is not in front after the click" in_front "$wid"
  echo "$when: the click brought the game in front and opened the options"
fi
when="$cell: c. back to full screen through the options"
window_place
eval "xdotool $(menu_button 1)"
expect_within 30 $((++step)) "$when: the click on Options did not open them" dialog=COptionsDlg
click_window_mode_and_ok
full_screen_held "$when"
expect_within 30 $((++step)) "$when: the click on OK did not close the options" menu=idle
picture_whole "$work/start.png" "$work/back-at-full-screen.png" "$when: the picture is not whole"

# d. Minimised from outside, and activated.
when="$cell: d. minimised from outside and activated"
case $manager in
  openbox)
    xdotool windowminimize "$wid"
    held 60 "$when: the game does not stay minimised" iconic
    mark_return
    xdotool windowactivate "$wid"
    back "$when" back-from-the-icon
    ;;
  i3) echo "$when: skipped: i3 ignores a request to minimise a window" ;;
  none) echo "$when: skipped: with no window manager nothing minimises a window" ;;
esac

# e. A player made, then the window closed from outside.
when="$cell: e. the window closed from outside"
burst "key Down"
expect_within 30 $((++step)) "$cell: e. Down did not move the keyboard from Options" focus=CMainMenuDlg/1003
expect $((++step)) "$cell: e. the headless player did not make a player" profiles=1
xdotool windowclose "$wid" || fail_and_end "$when: xdotool could not destroy the window"
closed=$pid
pid=
wait_for 60 "$when: the game did not end" eval '! kill -0 "$closed" 2>/dev/null'
wait "$closed"
status=$?
[ "$status" = 4 ] || fail_and_end "$when: the game ended with status $status, not 4"
config="$(data_folder "$work")/Tamberwickson.cfg"
[ -f "$config" ] || fail_and_end "$when: no config written ($config)"
"$cfgtool" dump "$config" > "$work/config.txt" 2>&1 || fail_and_end "$when: the config cannot be read: $(head -n 3 "$work/config.txt")"
grep -q '^profile 0 name=TESTER ' "$work/config.txt" && grep -q '^fullscreen 1$' "$work/config.txt" ||
  fail_and_end "$when: the config does not hold the player TESTER at full screen: $(grep -E '^(fullscreen|profile)' "$work/config.txt")"
echo "$when: status 4, the config holds TESTER at full screen"
end_if_failed_on_the_way "$cell"
echo "$cell: every step passed"
