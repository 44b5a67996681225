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
# The shots stay in the artefacts folder.
#   layout.sh GAME PACK ARTEFACTS
set -uo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage import convert compare xprop
need_game_and_pack
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# The checks of the bars need some: a display wider than 4:3.
[ $((screen_w * 3)) -gt $((screen_h * 4)) ] || fail "the display is ${screen_w}x${screen_h}: no bars beside the picture"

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
# The count of lit pixels in a region (WxH+X+Y) of a shot.
lit() {
  convert "$1" -crop "$2" +repage -threshold 1% -format '%[fx:int(w*h*mean+0.5)]' info:
}
# bars_black WHAT: a shot of the screen (NAME.png in the run folder, the
# step's name with its spaces made dashes); the bars beside the picture at
# full screen are black.
bars_black() {
  local shot pw ph left top bars
  shot="$work/$(echo "$1" | tr ' ' -).png"
  import -window root "$shot" || report "$renderer: no shot of the screen"
  read -r pw ph left top < <(place "$screen_w" "$screen_h")
  bars=$(($(lit "$shot" "${left}x${screen_h}+0+0") + $(lit "$shot" "$((screen_w - left - pw))x${screen_h}+$((left + pw))+0")))
  echo "$renderer: $1: $bars pixels of the bars lit"
  [ "$bars" = 0 ] || report "$renderer: $1: $bars pixels of the bars are not black (shot in $shot)"
}
# shows W H WHAT: the game's window (at X, Y; W x H, of which the part on
# the display is looked at) shows the picture of the fresh start laid out
# for its size, black around it, and alive. Shots 0.4 s apart, each held to
# the expected picture at an eighth of the size (the menu moves between
# them and since the fresh start: its flames, the light): the closest must
# be close, and not all the shots may be the same.
shows() {
  local w=$1 h=$2 what=$3 name pw ph left top vw vh best=1 differ=0 error i
  name="$work/$(echo "$3" | tr ' ' -)"
  kill -0 "$pid" 2>/dev/null || report "$renderer: $what: the game ended"
  vw=$((w < screen_w - X ? w : screen_w - X)) vh=$((h < screen_h - Y ? h : screen_h - Y))
  read -r pw ph left top < <(place "$w" "$h")
  convert -size "${w}x${h}" xc:black \( "$work/picture.png" -sample "${pw}x${ph}!" \) -geometry "+$left+$top" \
    -composite -crop "${vw}x${vh}+0+0" +repage -scale 12.5% "$name-expected.png" ||
    report "$renderer: $what: no expected picture"
  for i in 1 2 3; do
    [ "$i" = 1 ] || sleep 0.25
    import -window root -crop "${vw}x${vh}+$X+$Y" +repage "$name-$i.png" || report "$renderer: no shot of the screen"
    convert "$name-$i.png" -scale 12.5% "$name-$i-small.png"
    error=$(compare -metric RMSE "$name-expected.png" "$name-$i-small.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    best=$(awk -v a="$best" -v b="$error" 'BEGIN { print (b < a ? b : a) }')
    [ "$i" = 1 ] || [ "$(compare -metric AE "$name-1-small.png" "$name-$i-small.png" null: 2>&1)" = 0 ] || differ=1
  done
  echo "$renderer: $what (${w}x${h}): the picture within $best of the fresh start's (RMSE)"
  awk -v e="$best" 'BEGIN { exit !(e < 0.1) }' ||
    report "$renderer: $what: the window does not show the picture laid out for ${w}x${h} (RMSE $best; shots $name-*.png)"
  [ "$differ" = 1 ] || report "$renderer: $what: the picture is frozen (shots $name-*.png)"
}
# resize W H: the window resized from outside, as a window manager does,
# and its new size taken.
resize() {
  xdotool windowsize "$wid" "$1" "$2" || report "$renderer: xdotool could not resize the window"
  wait_geometry "$1" "$2"
  sleep 0.7 # the next frames drawn at the new size
}
# wait_geometry W H: until the window has that size (X, Y: its place).
wait_geometry() {
  local end=$((SECONDS + 20))
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "${WIDTH}x${HEIGHT}" = "$1x$2" ] && return 0
    [ $SECONDS -lt $end ] || report "$renderer: the window is ${WIDTH}x${HEIGHT}, not $1x$2"
    kill -0 "$pid" 2>/dev/null || report "$renderer: the game ended"
    sleep 0.1
  done
}
# wait_full_screen: until the window manager shows the window in its
# full-screen state over the whole display.
wait_full_screen() {
  local end=$((SECONDS + 20))
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    if [ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,${screen_w}x$screen_h" ] &&
      xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; then
      return 0
    fi
    [ $SECONDS -lt $end ] || report "$renderer: the window is not at full screen: $X,$Y ${WIDTH}x$HEIGHT, $(xprop -id "$wid" _NET_WM_STATE)"
    kill -0 "$pid" 2>/dev/null || report "$renderer: the game ended"
    sleep 0.1
  done
}
# over GEOMETRY WHAT: another program's window over the game (xmessage at
# GEOMETRY, as X's -geometry gives it), then gone; then the bars.
over() {
  xmessage -geometry "$1" "another program" 2>/dev/null &
  cover=$!
  local end=$((SECONDS + 20))
  until xdotool search --onlyvisible --classname xmessage >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || report "$renderer: no window over the game"
    sleep 0.1
  done
  sleep 0.3
  kill "$cover"
  wait "$cover" 2>/dev/null
  cover=
  sleep 0.7
  bars_black "$2"
}

# switch_mode: the options' window check box, as a player switches
# between a window and full screen (the Options button, the check box at
# 114, 184 in the options at 100, 140, then OK at 24, 306 in them).
step=1
switch_mode() {
  eval "xdotool $(menu_button 1)"
  state $((++step)) >/dev/null
  eval "xdotool mousemove $(screen_point 230 340) click 1"
  sleep 0.3
  eval "xdotool mousemove $(screen_point 199 469) click 1"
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
  step=1
  sleep 1
  import -window root "$work/fresh.png" || report "$renderer: no shot of the screen"
  read -r pw ph left top < <(place "$screen_w" "$screen_h")
  convert "$work/fresh.png" -crop "${pw}x${ph}+$left+$top" +repage "$work/picture.png"
  bars_black "at the start"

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
  wait_geometry 800 600
  sleep 1
  resize 1000 750
  shows 1000 750 "windowed, resized from outside"
  switch_mode
  wait_geometry "$screen_w" "$screen_h"
  sleep 1
  shows "$screen_w" "$screen_h" "back from a window to full screen"
  bars_black "back from a window to full screen"

  start_window_manager
  xdotool windowminimize --sync "$wid" || report "$renderer: the window manager did not minimise the game"
  sleep 1
  xdotool windowactivate --sync "$wid" 2>/dev/null || report "$renderer: the window manager did not bring the game back"
  wait_full_screen
  sleep 1
  shows "$screen_w" "$screen_h" "minimised and brought back"
  bars_black "minimised and brought back"
  kill "$wm_pid"
  wait "$wm_pid" 2>/dev/null

  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=
done
echo "full-screen layout: bars black and the picture laid out for each size, with every renderer (shots in $artefacts)"
