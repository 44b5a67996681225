#!/usr/bin/env bash
# What the window system leaves on the full-screen game's picture when the
# focus moves on at once, with each renderer and on OpenGL's path for a
# graphics card (-hw: frames swapped, the last one kept for such a
# request), on a display whose shape leaves black bars beside the picture
# (the CTest's X server is 1366 x 768), under a window manager (`wm`:
# openbox, started on this display) or on a bare X server. Another program
# (xmessage) is open beside the game. At full screen no frame runs once the
# game has lost the focus: only its answer to the window system's request
# to paint itself again puts its picture back (under a window manager the
# game is minimised then, on a bare server it stays).
# - A cover closed and the focus moved on at once: a window over the
#   picture (xrefresh's, in a colour the game never shows) goes, and
#   another program is given the focus in the same moment (the game,
#   stopped meanwhile, hears of both at once). Nothing of the cover stays.
# Under the window manager:
# - Alt+Tab (openbox's own binding) to the other program: the screen shows
#   what it shows once every window has been asked to paint itself again
#   (xrefresh): nothing of the switcher's list or of its outline stays, and
#   the bars are black.
# - Alt+Tab back to the game: at full screen, the bars black, the picture
#   the start's.
# Each comes within the bound of a return (common.sh's return_bound),
# counted from the game running again after the cover, from its activation,
# from the Alt+Tab; the times are logged.
# The shots stay in the artefacts folder.
#   switcher.sh GAME PACK ARTEFACTS [wm|bare [RUN...]]
set -uo pipefail
game=$1 pack=$2 artefacts=$3 desktop=${4:-wm}
shift $(($# < 4 ? $# : 4))
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(D3D8 OpenGL SFTW OpenGL-hw)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input xmessage xrefresh import convert compare
need_game_and_pack
need_wide_display
picture_w=$((screen_h * 4 / 3))
bar_w=$(((screen_w - picture_w) / 2))

fresh_artefacts
[ "$desktop" = wm ] && start_window_manager
end_game_on_exit
other_pid=
at_exit '[ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null'

# shot NAME: the screen, in the run folder ($shot_at: when).
shot() {
  import -window root "$work/$1.png" || fail_and_end "$run: no shot of the screen"
  shot_at=$(now_us)
}
# count SHOT REGION [+opaque COLOUR]: the lit pixels of a region of a shot
# (a file, or NAME for the run folder's NAME.png), the other program's
# corner left out; with +opaque, only those of that colour.
count() {
  local file=$1 region=$2
  shift 2
  [[ $file == */* ]] || file="$work/$file.png"
  lit_pixels "$file" "$region" -fill black "$@" -draw "rectangle 0,0,199,99"
}
bars_lit() {
  echo $(($(count "$1" "${bar_w}x${screen_h}+0+0") + $(count "$1" "${bar_w}x${screen_h}+$((screen_w - bar_w))+0")))
}
# At the start: the bars black, the edges of the picture lit.
start_whole() {
  local edge
  shot start
  lit=$(bars_lit start)
  edge=$(lit_share "$work/start.png" "8x${screen_h}+$bar_w+0")
  seen="$lit pixels of the bars lit, $edge% of the picture's left edge (shot $work/start.png)"
  [ "$lit" = 0 ] && [ "$edge" -ge 90 ]
}
# Nothing of the cover on the screen (cover_gone_in SHOT: in a shot taken).
cover_gone() {
  shot covered
  cover_gone_in "$work/covered.png"
}
cover_gone_in() {
  left=$(count "$1" "${screen_w}x${screen_h}+0+0" +opaque "#FF00FF")
  seen="$left pixels of it (shot in $1)"
  [ "$left" = 0 ]
}
# The screen as it is once every window has painted itself again: nothing
# of the switcher's list or its outline, the bars black. The refresh covers
# the screen with magenta; what is still magenta has not been painted again.
as_repainted() {
  shot switched
  xrefresh -solid "#FF00FF"
  wait_for 60 "$run: the windows did not paint themselves again after a refresh" refreshed
  differ=$(compare -metric AE "$work/switched.png" "$work/repainted.png" "$work/switched-diff.png" 2>&1)
  lit=$(bars_lit switched)
  seen="$differ pixels not as painted again, $lit pixels of the bars lit (shots $work/switched*.png, repainted.png)"
  [ "$differ" = 0 ] && [ "$lit" = 0 ]
}
refreshed() {
  shot repainted
  left=$(count repainted "${screen_w}x${screen_h}+0+0" +opaque "#FF00FF")
  seen="$left pixels of the refresh left (shot in $work/repainted.png)"
  [ "$left" = 0 ]
}
# The game's picture as it started, whole, and the bars black
# (back_whole_in MOST SHOT: in a shot taken, at most MOST per cent of it
# differing; a return's shots are judged as picture_back judges them).
back_whole() {
  shot back
  back_whole_in 10 "$work/back.png"
}
back_whole_in() {
  lit=$(bars_lit "$2")
  differ=$(differs "$work/start.png" "$2")
  seen="$differ% of the screen differs from the start, $lit pixels of the bars lit (shot $2)"
  [ "$differ" -le "$1" ] && [ "$lit" = 0 ]
}
# give_focus WINDOW: as a window manager activates it, or, on a bare
# server, the keyboard focus alone.
give_focus() {
  if [ "$desktop" = wm ]; then
    xdotool windowactivate --sync "$1" 2>/dev/null
  else
    xdotool windowfocus --sync "$1" 2>/dev/null
  fi
}
finish_run() {
  kill "$pid" "$other_pid" 2>/dev/null
  wait "$pid" "$other_pid" 2>/dev/null
  pid= other_pid=
}

# The splash and the intro run on the scripted clock; the menu then waits
# for the player at the display's rate, until the game is ended.
script="exit-cap 600000
wait screen=CPartMainMenu menu=idle
pace on
dump
wait dialog=CPlayersDlg
quit
"
for run in "${runs[@]}"; do
  renderer=${run%-hw}
  if [ "$run" != "$renderer" ]; then export ENGINE_GL_AS_HARDWARE=1; else unset ENGINE_GL_AS_HARDWARE; fi
  start "$run" "$script" "$renderer" full
  xmessage -geometry 150x50+5+5 "another program" 2>/dev/null &
  other_pid=$!
  other=$(xdotool search --sync --pid "$other_pid" --classname xmessage | head -1)
  [ -n "$other" ] || fail_and_end "$run: no other program's window"
  give_focus "$wid" || fail_and_end "$run: the game could not be given the focus"
  full_screen "$run: at the start"
  # The menu drawn whole: no bar lit, the picture's edges lit.
  wait_for 60 "$run: the picture is not whole at the start" start_whole
  [ "$(count start "${screen_w}x${screen_h}+0+0" +opaque "#FF00FF")" = 0 ] ||
    fail_and_end "$run: the game shows the cover's colour itself"

  # The cover closed and the focus moved on, both before the game's next look.
  kill -STOP "$pid"
  xrefresh -solid "#FF00FF" -geometry 600x400+$(((screen_w - 600) / 2))+$(((screen_h - 400) / 2))
  give_focus "$other" || fail_and_end "$run: the other program could not be given the focus"
  xdotool getmouselocation > /dev/null # a round trip: the server has made every event
  # The game's answer to the paint request counts from when it runs again.
  mark_return
  kill -CONT "$pid"
  wait_for 60 "$run: the closed cover stays on the screen" cover_gone
  echo "$run: a cover closed as the focus went: nothing of it left"
  returned_in_time "$run: a cover closed as the focus went" cover_gone_in
  if [ "$desktop" != wm ]; then
    finish_run
    continue
  fi

  mark_return
  give_focus "$wid" || fail_and_end "$run: the game could not be activated again"
  full_screen "$run: activated again"
  wait_for 60 "$run: activated again, the picture is not the start's" back_whole
  returned_in_time "$run: activated again" back_whole_in 20
  xdotool key alt+Tab
  wait_for 60 "$run: Alt+Tab did not activate the other program" active_is "$other"
  wait_for 60 "$run: after Alt+Tab the screen is not as painted again" as_repainted
  echo "$run: switched away with Alt+Tab: $seen"

  mark_return
  xdotool key alt+Tab
  wait_for 60 "$run: Alt+Tab did not bring the game back" active_is "$wid"
  full_screen "$run: back with Alt+Tab"
  wait_for 60 "$run: back with Alt+Tab, the picture is not the start's" back_whole
  echo "$run: back with Alt+Tab: $seen"
  returned_in_time "$run: back with Alt+Tab" back_whole_in 20

  finish_run
done
if [ "$desktop" = wm ]; then
  echo "the switcher and a closed cover leave nothing on the full-screen game, with every renderer (shots in $artefacts)"
else
  echo "a closed cover leaves nothing on the full-screen game on a bare server, with every renderer (shots in $artefacts)"
fi
