#!/usr/bin/env bash
# The full-screen picture on a desktop that changes around it, with each
# renderer, on a display whose shape leaves black bars beside the picture
# (the CTest's X server is 1366 x 768), driven as a player's desktop drives
# it. One game per renderer, started at full screen on its main menu; the
# screen as it starts is the fresh start every later picture is held to.
# - Bars: another window over part of a bar and of the picture goes away,
#   then one over the whole display: not one pixel of the bars is lit.
# - A window manager resizes a full-screen window when the display changes
#   size: the window is resized from outside (grown past the display, shrunk,
#   shrunk below the picture's 800 x 600 to 640 x 480, a size the display
#   lists no 800 x 600 mode beside, given its size back), and each time it
#   shows the picture laid out for its size as a fresh start there lays it
#   out (scaled, centred, black around it), alive (the menu's flames move).
# - Switched to a window (through the options, as a player switches), the
#   window resized from outside shows the picture over it, alive; the
#   switch back to full screen shows the fresh start's picture and black
#   bars.
# - Under a window manager (openbox, started on this display): the game
#   minimised and brought back shows the fresh start's picture and black bars.
#   So it does, at full screen over the display and active, after two orders
#   of events a busy game meets by chance, made to happen here: minimised
#   and brought back by another program while the game was stopped (it reads
#   the focus lost and back in one go); and its own minimise carried out
#   only after the player came back (the manager stopped from the focus loss
#   until the game took the return). Each state must hold for a second.
# The shots stay in the artefacts folder.
#   layout.sh GAME PACK ARTEFACTS
set -uo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage import convert compare xprop
need_game_and_pack
need_wide_display

fresh_artefacts
end_game_on_exit
cover=
at_exit '[ -n "$cover" ] && kill "$cover" 2>/dev/null'

# place W H: the logical picture's place in an area of W x H as every
# renderer lays it out ("width height left top"): as large as it fits,
# centred.
place() {
  local w=$1 h=$2
  if [ $((w * 600)) -ge $((h * 800)) ]; then
    echo "$((h * 800 / 600)) $h $(((w - h * 800 / 600) / 2)) 0"
  else
    echo "$w $((w * 600 / 800)) 0 $(((h - w * 600 / 800) / 2))"
  fi
}
# bars_black WHAT: the bars beside the picture at full screen are black,
# waited for (a window that went away may leave them for a moment); the
# shot of the screen is NAME.png in the run folder, the step's name with
# its spaces made dashes.
bars_black() {
  wait_for 60 "$renderer: $1: the bars are not black" bars_black_now "$1"
  echo "$renderer: $1: $seen"
}
bars_black_now() {
  local shot pw ph left top bars
  shot="$work/$(echo "$1" | tr ' ' -).png"
  import -window root "$shot" || { seen="no shot of the screen"; return 1; }
  read -r pw ph left top < <(place "$screen_w" "$screen_h")
  bars=$(($(lit_pixels "$shot" "${left}x${screen_h}+0+0") +
    $(lit_pixels "$shot" "$((screen_w - left - pw))x${screen_h}+$((left + pw))+0")))
  seen="$bars pixels of the bars lit (shot in $shot)"
  [ "$bars" = 0 ]
}
# The fresh start's picture drawn: the bars black, each edge of the picture
# lit.
drawn() {
  local pw ph left top strip share
  bars_black_now "at the start" || return 1
  read -r pw ph left top < <(place "$screen_w" "$screen_h")
  for strip in "${pw}x8+$left+0" "${pw}x8+$left+$((ph - 8))" "8x$ph+$left+0" "8x$ph+$((left + pw - 8))+0"; do
    share=$(lit_share "$work/at-the-start.png" "$strip")
    seen="$share% of the picture's edge $strip lit (shot in $work/at-the-start.png)"
    [ "$share" -ge 90 ] || return 1
  done
}
# shows W H WHAT: the game's window (at X, Y; W x H, of which the part on
# the display is looked at) shows the picture of the fresh start laid out
# for its size, black around it, and alive. Shots 0.25 s apart, each held
# to the expected picture at an eighth of the size (the menu moves between
# them and since the fresh start: its flames, the light): the closest must
# be close, and not all the shots may be the same. Looked at again until a
# minute has passed: a renderer brought back may first load its textures
# again, which takes seconds on a busy machine.
shows() {
  wait_for 60 "$renderer: $3: the window does not show the picture laid out for ${1}x$2, alive" shows_now "$@"
  echo "$renderer: $3 (${1}x$2): $seen"
}
# shows_now W H WHAT: the check of shows, once.
shows_now() {
  local w=$1 h=$2 what=$3 pw ph left top vw vh error i best=1 differ=0 close=0 name
  name="$work/$(echo "$3" | tr ' ' -)"
  vw=$((w < screen_w - X ? w : screen_w - X)) vh=$((h < screen_h - Y ? h : screen_h - Y))
  read -r pw ph left top < <(place "$w" "$h")
  convert -size "${w}x${h}" xc:black \( "$work/picture.png" -sample "${pw}x${ph}!" \) -geometry "+$left+$top" \
    -composite -crop "${vw}x${vh}+0+0" +repage -scale 12.5% "$name-expected.png" ||
    fail_and_end "$renderer: $what: no expected picture"
  for i in 1 2 3; do
    [ "$i" = 1 ] || sleep 0.25
    import -window root -crop "${vw}x${vh}+$X+$Y" +repage "$name-$i.png" || fail_and_end "$renderer: no shot of the screen"
    convert "$name-$i.png" -scale 12.5% "$name-$i-small.png"
    error=$(compare -metric RMSE "$name-expected.png" "$name-$i-small.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    best=$(awk -v a="$best" -v b="$error" 'BEGIN { print (b < a ? b : a) }')
    [ "$i" = 1 ] || [ "$(compare -metric AE "$name-1-small.png" "$name-$i-small.png" null: 2>&1)" = 0 ] || differ=1
  done
  awk -v e="$best" 'BEGIN { exit !(e < 0.1) }' && close=1
  seen="the picture within $best of the fresh start's (RMSE)"
  [ "$differ" = 1 ] || seen+=", frozen"
  seen+=" (shots $name-*.png)"
  [ "$close" = 1 ] && [ "$differ" = 1 ]
}
# resize W H: the window resized from outside, as a window manager does,
# and its new size taken.
resize() {
  xdotool windowsize "$wid" "$1" "$2" || fail_and_end "$renderer: xdotool could not resize the window"
  wait_geometry "$1" "$2"
}
# wait_geometry W H: until the window has that size (X, Y: its place).
wait_geometry() {
  wait_for 60 "$renderer: the window does not take the size $1x$2" has_size "$1" "$2"
}
has_size() {
  window_place
  seen="${WIDTH}x$HEIGHT"
  [ "${WIDTH}x${HEIGHT}" = "$1x$2" ]
}
cover_shown() {
  local id
  id=$(xdotool search --onlyvisible --pid "$cover" --classname xmessage 2>/dev/null | head -1)
  [ -n "$id" ] || { seen="no window"; return 1; }
  shows_white "$id" "$work/cover.png"
}
# over GEOMETRY WHAT: another program's window over the game (xmessage at
# GEOMETRY, as X's -geometry gives it), on the screen, then gone; then the
# bars.
over() {
  xmessage -geometry "$1" "another program" 2>/dev/null &
  cover=$!
  wait_for 60 "$renderer: no window over the game" cover_shown
  kill "$cover"
  wait "$cover" 2>/dev/null
  cover=
  bars_black "$2"
}

# back_at_full_screen WHAT: the game is active at full screen over the
# display, both held for a second, and shows the fresh start's picture.
back_at_full_screen() {
  held 60 "$renderer: $1: the game is not the active window" active_is "$wid"
  full_screen_held "$renderer: $1"
  shows "$screen_w" "$screen_h" "$1"
  bars_black "$1"
}
# late_minimise: the window manager stopped, the focus moved to another
# program (X's own focus: no manager needed) and back once the game asked
# for its minimise; the manager goes on once the game took the return, and
# then carries the minimise out.
late_minimise() {
  local asked returned other_window
  xmessage -geometry 200x100+0+0 "another program" 2>/dev/null &
  cover=$!
  wait_for 60 "$renderer: no other program's window" cover_shown
  other_window=$(xdotool search --onlyvisible --classname xmessage | head -1)
  xdotool windowactivate --sync "$wid" 2>/dev/null || fail_and_end "$renderer: the game could not be activated"
  held 60 "$renderer: the game is not active before the late minimise" active_is "$wid"
  asked=$(grep -c "asked to minimise" "$log") returned=$(grep -c "ReturnToFullScreen()" "$log")
  kill -STOP "$wm_pid"
  xdotool windowfocus "$other_window"
  wait_for 60 "$renderer: the game did not ask for its minimise" logged_more "$asked" "asked to minimise"
  xdotool windowfocus "$wid"
  wait_for 60 "$renderer: the game did not take the return" logged_more "$returned" "ReturnToFullScreen()"
  kill -CONT "$wm_pid"
  kill "$cover"
  wait "$cover" 2>/dev/null
  cover=
}
# switch_mode: the options' window check box, as a player switches
# between a window and full screen (the Options button, the check box at
# 114, 184 in the options at 100, 140, then OK at 24, 306 in them).
step=1
switch_mode() {
  eval "xdotool $(menu_button 1)"
  state $((++step)) >/dev/null
  click_window_mode_and_ok
  state $((++step)) >/dev/null
}

# The splash and the intro run on the scripted clock; the menu then waits
# for the player at the display's rate, until the game is ended.
script="exit-cap 600000
wait screen=CPartMainMenu menu=idle
pace on
dump
wait dialog=COptionsDlg
+30 dump
wait menu=idle
+30 dump
wait dialog=COptionsDlg
+30 dump
wait menu=idle
+30 dump
wait dialog=CPlayersDlg
quit
"
for renderer in D3D8 OpenGL SFTW; do
  start "$renderer" "$script" "$renderer" full
  log="$(data_folder "$work")/Tamberwickson.log"
  step=1
  wait_for 60 "$renderer: the picture is not drawn at the start" drawn
  read -r pw ph left top < <(place "$screen_w" "$screen_h")
  convert "$work/at-the-start.png" -crop "${pw}x${ph}+$left+$top" +repage "$work/picture.png"

  over "250x400+0+150" "a window over a bar went away"
  over "${screen_w}x${screen_h}+0+0" "a window over the whole display went away"

  resize 1600 1024
  shows 1600 1024 "grown"
  resize 900 700
  shows 900 700 "shrunk"
  resize 640 480
  shows 640 480 "smaller than the picture"
  resize "$screen_w" "$screen_h"
  shows "$screen_w" "$screen_h" "given the display's size back"
  bars_black "given the display's size back"

  switch_mode
  # The mode's change done: a resize from outside meanwhile would be undone.
  held 60 "$renderer: the window does not keep the size 800x600" has_size 800 600
  resize 1000 750
  shows 1000 750 "windowed, resized from outside"
  switch_mode
  held 60 "$renderer: the window does not keep the display's size" has_size "$screen_w" "$screen_h"
  shows "$screen_w" "$screen_h" "back from a window to full screen"
  bars_black "back from a window to full screen"

  start_window_manager
  xdotool windowminimize --sync "$wid" || fail_and_end "$renderer: the window manager did not minimise the game"
  sleep 1 # the player leaves it minimised for a while
  xdotool windowactivate --sync "$wid" 2>/dev/null || fail_and_end "$renderer: the window manager did not bring the game back"
  full_screen "$renderer: minimised and brought back"
  shows "$screen_w" "$screen_h" "minimised and brought back"
  bars_black "minimised and brought back"

  kill -STOP "$pid"
  xdotool windowminimize --sync "$wid" || fail_and_end "$renderer: the window manager did not minimise the stopped game"
  xdotool windowactivate --sync "$wid" 2>/dev/null || fail_and_end "$renderer: the window manager did not bring the stopped game back"
  kill -CONT "$pid"
  back_at_full_screen "minimised and back before the game looked"

  late_minimise
  back_at_full_screen "back before its own minimise landed"
  stop_window_manager

  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=
done
echo "full-screen layout: bars black and the picture laid out for each size, with every renderer (shots in $artefacts)"
