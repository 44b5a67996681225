# Shared by the e2e scripts: a run folder as an installation holds it (the
# pack, the shortcut the game requires beside it, Settings.xml naming the
# renderer unless the default driver table is played), a fresh data folder,
# and the game started on a script.
fail() { echo "FAIL: $*"; exit 1; }
# An arithmetic error (a count that is not a whole number) ends the script
# with a failure: outside POSIX mode bash drops only the command it was in,
# which may be a whole loop of checks, and goes on to the line saying that
# all of them passed.
set -o posix
source "$(dirname "${BASH_SOURCE[0]}")/../../../../tools/common/prerequisites_lib.sh"

# The name the log gives the renderer: "default" is the first of the driver
# table (Direct3D 8, translated onto OpenGL).
renderer_long_name() {
  case $1 in
    default | D3D8) echo "Direct3D 8" ;;
    OpenGL) echo OpenGL ;;
    SFTW) echo "Software Emulation" ;;
    *) return 1 ;;
  esac
}

# new_run DIR RENDERER PACK [full]: DIR/run is the run folder, DIR/data the
# data. RENDERER "default": no Settings.xml, so the game starts as a
# player's does (full screen, the first renderer of the table that starts);
# another renderer is named in Settings.xml, in a window unless "full".
new_run() {
  local dir=$1 renderer=$2 pack=$3 fullscreen=off
  [ "${4:-}" = full ] && fullscreen=on
  rm -rf "$dir"
  mkdir -p "$dir/run" "$dir/data"
  cp "$pack" "$dir/run/Tamberwickson.pak"
  printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' > "$dir/run/play.url"
  [ "$renderer" = default ] ||
    printf '<settings><graphics driver="%s" fullscreen="%s"/></settings>\n' "$renderer" "$fullscreen" \
      > "$dir/run/Settings.xml"
}

# play DIR GAME SCRIPT: runs the script; the game's status (stdout and
# stderr in DIR).
play() {
  local dir=$1 game=$2 script=$3 status=0
  printf '%s' "$script" > "$dir/run/script.txt"
  (cd "$dir/run" &&
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" ENGINE_AUTOTEST="$dir/run/script.txt" \
      SDL_VIDEODRIVER=x11 "$game" > "$dir/stdout.txt" 2> "$dir/stderr.txt") || status=$?
  return $status
}

data_folder() { echo "$1/data/Harwelkin/Tamberwickson"; }

# need_wide_display: screen_w and screen_h, the display's size, on a
# display wider than 4:3 (the checks of the black bars beside the
# full-screen picture need some).
need_wide_display() {
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  [ $((screen_w * 3)) -gt $((screen_h * 4)) ] || fail "the display is ${screen_w}x${screen_h}: no bars beside the picture"
}
# The game and the pack a script was given, checked and made absolute in
# place (the runs start the game from folders of their own).
need_game_and_pack() {
  [ -x "$game" ] || fail "no game at $game (build it, or the tree ENGINE_E2E_BUILD names)"
  [ -f "$pack" ] || fail "no demo pack at $pack"
  game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
  pack=$(cd "$(dirname "$pack")" && pwd)/$(basename "$pack")
}

# A new, empty artefacts folder, its path made absolute in place.
fresh_artefacts() {
  rm -rf "$artefacts"
  mkdir -p "$artefacts"
  artefacts=$(cd "$artefacts" && pwd)
}

# at_exit COMMAND: run when the script ends, after the commands given
# before it (one EXIT trap for every helper here and the script's own).
exit_commands=()
at_exit() {
  exit_commands+=("$1")
  trap 'for c in "${exit_commands[@]}"; do eval "$c"; done' EXIT
}

# The game a script starts in the background ($pid, which it may have
# stopped) ends with the script.
end_game_on_exit() {
  pid=
  at_exit '[ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null'
}

# own_x_server SCREEN: an X server of the script's own (Xvfb, SCREEN as
# WxHxDEPTH), DISPLAY set to it, ended with the script. The server picks a
# free display number itself and tells it (-displayfd): xvfb-run -a picks
# one first and starts the server after, so that two started at once may
# pick the same (the tests on xvfb-run's servers take turns). Its numbers
# start from 0, xvfb-run's from 99. It never resets: a server that lost its
# last client starts afresh and hangs up on whoever connects meanwhile.
own_x_server() {
  command -v Xvfb > /dev/null || missing "the X server Xvfb (the package xvfb)"
  x_number="$artefacts/xvfb-display"
  : > "$x_number"
  Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3> "$x_number" > "$artefacts/xvfb.txt" 2>&1 &
  x_pid=$!
  at_exit 'kill "$x_pid" 2>/dev/null; wait "$x_pid" 2>/dev/null'
  wait_for 60 "Xvfb did not start" x_started
  DISPLAY=":$(head -n 1 "$x_number")"
  export DISPLAY
}
x_started() {
  kill -0 "$x_pid" 2>/dev/null || fail "Xvfb ended at its start: $(tail -n 3 "$artefacts/xvfb.txt")"
  grep -qx '[0-9][0-9]*' "$x_number"
}

# start_window_manager [openbox|i3]: a window manager on the script's
# display, as a player's desktop has one. openbox (the default) gives the
# focus on a click, puts a full-screen window in its full-screen state,
# iconifies and restores. i3, a tiling manager, ignores a request to
# iconify, as most tiling managers do; it runs on a configuration of its
# own (in the artefacts folder): Alt+1 and Alt+2 show workspaces 1 and 2,
# no bar. Its socket is in a private folder under the system's temporary
# folder, removed with the manager: a Unix socket's path holds at most 107
# bytes, fewer than the artefacts folder of a deep checkout needs. The
# manager manages windows when this returns, and ends with the script. Only
# for scripts on an X server of their own: it would manage every other
# test's windows too.
start_window_manager() {
  wm=${1:-openbox}
  command -v xprop > /dev/null || missing "the command xprop (the package x11-utils)"
  case $wm in
    openbox)
      command -v openbox > /dev/null || missing "the window manager openbox (the package openbox)"
      openbox --sm-disable > "$artefacts/openbox.txt" 2>&1 &
      ;;
    i3)
      command -v i3 > /dev/null || missing "the window manager i3 (the package i3-wm)"
      wm_sockets=$(mktemp -d "${TMPDIR:-/tmp}/e2e-i3.XXXXXX") || fail "no private folder for i3's socket"
      mkdir -p "$artefacts/i3"
      printf '%s\n' "font fixed" "ipc-socket $wm_sockets/ipc.sock" "bindsym Mod1+1 workspace 1" \
        "bindsym Mod1+2 workspace 2" > "$artefacts/i3/config"
      XDG_RUNTIME_DIR="$wm_sockets" i3 -c "$artefacts/i3/config" --shmlog-size 0 > "$artefacts/i3.txt" 2>&1 &
      ;;
    *) fail "no window manager $wm" ;;
  esac
  wm_pid=$!
  at_exit 'stop_window_manager'
  # A manager announces itself on the root window once it has taken it.
  wait_for 30 "$wm did not take the display" wm_started
}
# The window it names must exist: a manager ended before leaves the
# property naming its window, which went with it.
wm_started() {
  local check
  kill -0 "$wm_pid" 2>/dev/null || fail "$wm ended at its start: $(tail -n 3 "$artefacts/$wm.txt")"
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') &&
    xwininfo -id "$check" > /dev/null 2>&1
}
stop_window_manager() {
  [ -n "${wm_pid:-}" ] || return 0
  kill -CONT "$wm_pid" 2>/dev/null # a script may have stopped it
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=
  [ -z "${wm_sockets:-}" ] || rm -rf "$wm_sockets"
}

# game_ended: $ended says how the game ($pid, which has ended) ended.
game_ended() {
  ended="the game ended"
  # Only the shell that started it hears its status.
  [ "$BASHPID" = "${game_shell:-}" ] || return 0
  wait "$pid" 2>/dev/null
  ended+=" with status $?"
  pid=
}

# wait_for SECONDS WHAT COMMAND...: runs the command every tenth of a
# second until it succeeds; after SECONDS the script fails with WHAT and
# what the command last saw, if it says ($seen). A game started ($pid) that
# ends meanwhile fails it at once. The deadline is for a machine busy with
# other work: a state that comes at all comes well within it.
wait_for() {
  local bound=$1 what=$2 end
  shift 2
  end=$((SECONDS + bound))
  seen=
  until "$@"; do
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      game_ended
      report "$what: $ended${seen:+ (last seen: $seen)}"
    fi
    [ $SECONDS -lt $end ] || report "$what (within $bound s)${seen:+: $seen}"
    sleep 0.1
  done
}

# How long a return takes. The minute of wait_for says whether the game came
# back at all: a return that showed black, or what covered the game, for
# seconds would pass it (a renderer that made every texture again from the
# pack at each return showed black for 1 to 8 s). From the moment the script
# asks for a return (mark_return) until its waits saw it done
# (returned_in_time), the screen is shot as often as the machine allows,
# beside those waits, each shot named by when it began and ended: the
# return's time is read off the first shot that shows the picture right, not
# off looks that a busy machine delays. A shot before that one, begun more
# than return_bound seconds after the return, fails the script, naming the
# time: only what was seen counts, so a machine slow to look never fails it.
# Nor does a machine that stops everything for seconds (a shared one was
# seen to, 6 s once in 50 returns): a beat every tenth of a second is kept
# meanwhile, and a gap between beats longer than half a second is taken
# for such a stop, all of it but the tenth a beat takes not counted (a
# shorter gap, a busy machine's, counts whole). On
# two busy cores the last shot not yet right began at most 0.42 s after the
# return (0.94 s once on a shared machine loaded to twice its cores).
return_bound=3
# now_us: the time in microseconds (EPOCHREALTIME's radix follows the locale).
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }
# seconds MS: milliseconds as seconds with two decimals.
seconds() { printf '%d.%02d' $(($1 / 1000)) $(($1 % 1000 / 10)); }
# mark_return: the script asks for the return now (just before the key, the
# click or the activation that brings the game back); the shots and the
# beats begin.
return_loops=()
mark_return() {
  returned_at=$(now_us)
  shot_at=
  return_shots="$work/return-shots"
  rm -rf "$return_shots"
  mkdir -p "$return_shots"
  : > "$return_shots/.shooting"
  [ -n "${return_loops_stopped_on_exit:-}" ] || at_exit 'stop_return_loops'
  return_loops_stopped_on_exit=1
  (
    while [ -e "$return_shots/.shooting" ]; do
      began=$(now_us)
      import -window root "$return_shots/.shot.miff" 2>/dev/null &&
        mv "$return_shots/.shot.miff" "$return_shots/${began}_$(now_us).miff"
    done
  ) &
  return_loops=($!)
  (
    while [ -e "$return_shots/.shooting" ]; do
      now_us >> "$return_shots/beats"
      sleep 0.1
    done
  ) &
  return_loops+=($!)
}
stop_return_loops() {
  [ ${#return_loops[@]} -gt 0 ] || return 0
  rm -f "$return_shots/.shooting"
  wait "${return_loops[@]}" 2>/dev/null
  return_loops=()
}
# stalled_ms UNTIL: the milliseconds from the return to UNTIL (microseconds)
# that the machine stalled: of each gap between beats longer than half a
# second, all but the tenth of a second a beat takes.
stalled_ms() {
  awk -v from="$returned_at" -v to_us="$1" '
    function gap(to) { if (to - from > 500000) stalled += to - from - 100000; from = to }
    $1 <= to_us { gap($1) }
    END { gap(to_us); printf "%d", stalled / 1000 }' "$return_shots/beats" 2>/dev/null || echo 0
}
# returned_in_time WHAT JUDGE...: the return is done (its waits saw it). The
# shots are judged in order (JUDGE... SHOT: the picture in SHOT is right) up
# to the first right one: the return took at most until that one ended, at
# least until the last one before it began. The times are logged (and kept
# in the artefacts folder's return-times.txt); a shot before the first right
# one begun past the bound, stalls not counted, fails the script with WHAT
# and what it showed.
returned_in_time() {
  local what=$1 shot name done_ms= not_yet_ms= stalled=0 line
  shift
  stop_return_loops
  for shot in "$return_shots"/*.miff; do
    [ -f "$shot" ] || break
    name=${shot##*/}
    name=${name%.miff}
    if "$@" "$shot"; then
      done_ms=$(((${name#*_} - returned_at) / 1000))
      break
    fi
    not_yet_ms=$(((${name%_*} - returned_at) / 1000))
    stalled=$(stalled_ms "${name%_*}")
    [ $((not_yet_ms - stalled)) -le $((return_bound * 1000)) ] ||
      report "$what: the picture still not right $(seconds "$not_yet_ms") s after the return (bound $return_bound s;" \
        "$(seconds "$stalled") s of it the machine stalled, not counted): $seen"
  done
  # No shot right: the wait's own look, the last, saw it.
  [ -n "$done_ms" ] || done_ms=$(((${shot_at:-$(now_us)} - returned_at) / 1000))
  rm -rf "$return_shots"
  line="$what: the return took $(seconds "$done_ms") s at most"
  [ -z "$not_yet_ms" ] || line+=", $(seconds "$not_yet_ms") s at least"
  [ "$stalled" = 0 ] || line+=" ($(seconds "$stalled") s of it the machine stalled)"
  echo "$line" | tee -a "$artefacts/return-times.txt"
  returned_at=
}

# lit_pixels SHOT REGION [OPTION...]: the count of lit (not black) pixels
# in a region (WxH+X+Y) of a shot; ImageMagick options given are applied to
# the whole shot first (-fill black +opaque COLOUR: count only that colour).
lit_pixels() {
  local shot=$1 region=$2
  shift 2
  # The precision keeps a count of a million and more whole (not 1.04e+06).
  convert "$shot" "$@" -crop "$region" +repage -threshold 1% -precision 15 -format '%[fx:int(w*h*mean+0.5)]' info:
}
# lit_share SHOT REGION: the share (per cent, rounded down) of the region
# that is lit.
lit_share() {
  local count size=${2%%+*}
  count=$(lit_pixels "$1" "$2") || return 1
  echo $((100 * count / (${size%x*} * ${size#*x})))
}

# differs A B: the share (per cent) of the pixels that differ between two
# shots of the screen, sampled.
differs() {
  local changed size
  convert "$1" -sample 25% "$1.small.ppm" && convert "$2" -sample 25% "$2.small.ppm" || return 1
  size=$(identify -format '%w %h' "$1.small.ppm") || return 1
  changed=$(compare -metric AE -precision 15 -fuzz 10% "$1.small.ppm" "$2.small.ppm" null: 2>&1 | cut -d' ' -f1)
  rm -f "$1.small.ppm" "$2.small.ppm"
  echo $((100 * ${changed%.*} / (${size% *} * ${size#* })))
}
# whole_now REFERENCE SHOT: a shot of the screen (SHOT) shows the picture
# of the reference shot (taken at the start, full screen on a 4:3 display):
# it fills the display (at least 90 % of each 8-pixel edge strip lit: no
# bar, nothing of the picture left out) and at most 10 % of it differs
# (the menu moves). REFERENCE "-": the fill alone. $seen says what the
# shot showed.
whole_now() {
  import -window root "$2" || { seen="no shot of the screen"; return 1; }
  shot_at=$(now_us)
  whole_in 10 "$@"
}
# whole_in MOST REFERENCE SHOT: the same of a shot taken, at most MOST per
# cent of it differing.
whole_in() {
  local most=$1 reference=$2 shot=$3 w h strip share
  read -r w h < <(xdotool getdisplaygeometry)
  for strip in "${w}x8+0+0" "${w}x8+0+$((h - 8))" "8x${h}+0+0" "8x${h}+$((w - 8))+0"; do
    share=$(lit_share "$shot" "$strip")
    seen="$share% of the edge $strip lit (shot $shot)"
    [ "$share" -ge 90 ] || return 1
  done
  [ "$reference" != - ] || return 0
  share=$(differs "$reference" "$shot")
  seen="$share% of the picture differs from $reference (shot $shot)"
  [ "$share" -le "$most" ]
}
# picture_whole REFERENCE SHOT WHAT: waits (a minute at most: a renderer
# brought back may load its textures again, for seconds on a busy machine)
# until the screen shows the picture whole, else fails with WHAT.
picture_whole() {
  wait_for 60 "$3" whole_now "$1" "$2"
}
# picture_back REFERENCE SHOT WHEN: picture_whole as the last step of a
# return (mark_return), which it ends; WHEN begins the lines (the renderer,
# the way back). A shot of the return shows the picture back when at most a
# fifth of it differs: the menu alone moves it up to 11 % from the reference
# at times, which would hold a return up at the wait's 10 %, and a picture
# not back differs more (black, another program, the window still off its
# place by a title bar: 27 %).
picture_back() {
  picture_whole "$1" "$2" "$3: the picture is not whole"
  returned_in_time "$3" whole_in 20 "$1"
}

# window_place: X and Y, the place of the game's window ($wid) on the
# screen, WIDTH and HEIGHT its size. (xdotool's own answer counts a
# manager's frame around the window once more.)
window_place() {
  local info
  info=$(xwininfo -id "$wid" 2>/dev/null) || return 1
  X=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$info")
  Y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$info")
  WIDTH=$(awk '/^ *Width:/ { print $2 }' <<< "$info")
  HEIGHT=$(awk '/^ *Height:/ { print $2 }' <<< "$info")
}
# active_is WINDOW: WINDOW is the active window; $seen says which is.
active_is() {
  seen="the active window is $(xdotool getactivewindow 2>/dev/null)"
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}
# over_display: the game's window ($wid) covers the display at full screen
# (X, Y, WIDTH and HEIGHT are set to its place); under a window manager it
# is shown (not iconic) in the manager's full-screen state. $seen says what
# it is.
over_display() {
  local screen state
  screen=$(xdotool getdisplaygeometry | tr ' ' x)
  window_place
  state=$(xprop -id "$wid" WM_STATE _NET_WM_STATE 2>/dev/null | grep -v 'icon window' | tr -s '\t\n' '  ')
  seen="at $X,$Y ${WIDTH}x$HEIGHT, $state"
  [ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,$screen" ] || return 1
  [ -n "${wm_pid:-}" ] || return 0
  [[ $state == *"window state: Normal"* ]] && [[ $state == *_NET_WM_STATE_FULLSCREEN* ]]
}
# full_screen WHEN: waits (a minute at most) until the game is at full
# screen over the display; then it must not be kept above other windows
# (the program the player switches to would stay hidden behind it). WHEN
# begins the failure's line. A manager bringing a window back sets its
# state and its place one after the other.
full_screen() {
  wait_for 60 "$1: the game is not at full screen over the display" over_display
  [[ $seen != *_NET_WM_STATE_ABOVE* ]] || report "$1: the full-screen window is kept above others: $seen"
}

# held SECONDS WHAT COMMAND...: as wait_for, and the command must then go on
# succeeding for a second (every tenth of a second, 10 in a row): a state
# that one look catches in the middle of a change does not pass (a manager
# bringing a window back sets its state and its place one after the other;
# a minimise that lands late undoes a return that looked done).
held() {
  local bound=$1 what=$2 end good=0
  shift 2
  end=$((SECONDS + bound))
  seen=
  until [ "$good" -ge 10 ]; do
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      game_ended
      report "$what: $ended${seen:+ (last seen: $seen)}"
    fi
    if "$@"; then good=$((good + 1)); else good=0; fi
    [ $SECONDS -lt $end ] || report "$what (held for a second within $bound s)${seen:+: $seen}"
    sleep 0.1
  done
}
# full_screen_held WHEN: as full_screen, the state held for a second.
full_screen_held() {
  held 60 "$1: the game is not at full screen over the display" over_display
  [[ $seen != *_NET_WM_STATE_ABOVE* ]] || report "$1: the full-screen window is kept above others: $seen"
}

# shows_white WINDOW SHOT: the window's rectangle on the screen shows white
# (xmessage's background) over at least nine tenths of it, in a shot taken
# into SHOT: the window is drawn and not covered. $white_share: the share
# (per cent); $seen says what was seen.
shows_white() {
  local info x y w h white
  info=$(xwininfo -id "$1" 2>/dev/null) || { seen="no window $1"; return 1; }
  x=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$info")
  y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$info")
  w=$(awk '/^ *Width:/ { print $2 }' <<< "$info")
  h=$(awk '/^ *Height:/ { print $2 }' <<< "$info")
  import -window root "$2" || { seen="no shot of the screen"; return 1; }
  white=$(lit_pixels "$2" "${w}x$h+$x+$y" -fill black +opaque white)
  white_share=$((100 * white / (w * h)))
  seen="$white_share% of the window's ${w}x$h+$x+$y white (shot $2)"
  [ "$white_share" -ge 90 ]
}

# logged_more N TEXT: the game's log ($log) has more than N lines with the
# text.
logged_more() {
  local n
  n=$(grep -c "$2" "$log" 2>/dev/null)
  seen="$n lines \"$2\" in $log"
  [ "${n:-0}" -gt "$1" ]
}

# The scripts that drive the game with real X input need the display,
# xdotool and the programs they name (outside CI they skip without them).
need_x_input() {
  need_display xdotool xwininfo "$@"
}

# The game knows the autotest commands the scripts use.
need_commands() {
  local dir=$1
  if grep -q "^AUTOTEST FAILED: unknown command" "$dir/stdout.txt"; then
    missing "an autotest command in this game: $(grep -m1 '^AUTOTEST FAILED' "$dir/stdout.txt")"
  fi
}

# --- a game driven by real X input (the scripts that call need_x_input) ---
# The game of the current run: its run folder is $work, its process $pid.
work=

# The failure, with the ends of the game's output.
report() {
  echo "FAIL: $*"
  if [ -n "$work" ] && [ -f "$work/stdout.txt" ]; then
    echo "--- stdout"; grep -v '^SOUND ' "$work/stdout.txt" | tail -n 20
    echo "--- stderr"; tail -n 20 "$work/stderr.txt"
  fi
  exit 1
}
# The STATE line of step N, once the game has written it. The two minutes
# only end a hung run; state N SECONDS WHAT waits that long and fails with
# WHAT.
state() {
  local n=$1 end=$((SECONDS + ${2:-120}))
  while [ $SECONDS -lt $end ]; do
    line=$(grep '^STATE ' "$work/stdout.txt" | sed -n "${n}p")
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 "$pid" 2>/dev/null || { game_ended; report "${3:+$3: }$ended before step $n"; }
    sleep 0.1
  done
  report "${3:-no step $n}"
}
# Step N's state has every KEY=VALUE given, else the test fails with WHAT.
expect() {
  local n=$1 what=$2
  shift 2
  expect_within 120 "$n" "$what" "$@"
}
# The same for a step that answers what the test just did (a click, a key)
# and comes within SECONDS unless that went unheard: else the test fails
# with WHAT then, not after the wait that only ends a hung run.
expect_within() {
  local bound=$1 n=$2 what=$3 line field
  shift 3
  line=$(state "$n" "$bound" "$what (no step $n within $bound s)") || { echo "$line"; exit 1; }
  for field in "$@"; do
    [[ " $line " == *" $field "* ]] || report "$what (step $n wants $field): $line"
  done
}
# Runs xdotool with the game stopped: what it sends waits for the game's
# next pump, and so for one frame tick. Each argument is one xdotool call.
burst() {
  kill -STOP "$pid"
  local call
  for call in "$@"; do
    eval "xdotool $call" || report "xdotool $call failed"
  done
  xdotool getmouselocation >/dev/null # a round trip: the server has made every event
  kill -CONT "$pid"
}
# start NAME SCRIPT [RENDERER [full]]: the game on the script in a fresh run
# folder ($artefacts/NAME/work), its window ($wid) found and brought forward
# (bring_forward); X and Y are the window's position, WIDTH and HEIGHT its
# size: 800 x 600 in a window, the display's at full screen. The software
# renderer in a window unless the call names another (see new_run; a
# scripted game plays in a window unless Settings.xml asks for full screen).
start() {
  local renderer=${3:-SFTW} mode=${4:-window}
  work="$artefacts/$1/work"
  new_run "$work" "$renderer" "$pack" "$mode"
  printf '%s' "$2" > "$work/run/script.txt"
  (cd "$work/run" &&
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ENGINE_AUTOTEST="$work/run/script.txt" \
      ENGINE_AUTOTEST_WINDOW_INPUT=1 SDL_VIDEODRIVER=x11 exec "$game" >"$work/stdout.txt" 2>"$work/stderr.txt") &
  pid=$! game_shell=$BASHPID
  wid=
  for _ in $(seq 1200); do
    wid=$(xdotool search --all --pid "$pid" --name '^Tamberwickson$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || report "the game ended before its window showed"
    sleep 0.1
  done
  [ -n "$wid" ] || report "no window titled Tamberwickson"
  bring_forward "$wid" || report "the game's window could not be brought forward"
  state 1 >/dev/null
  window_place
  local want
  want=800x600
  [ "$mode" = full ] && want=$(xdotool getdisplaygeometry | tr ' ' x)
  [ "${WIDTH}x${HEIGHT}" = "$want" ] || report "the window is ${WIDTH}x${HEIGHT}, not $want"
}
# bring_forward WINDOW: the window brought forward as a player's desktop
# does. Under a window manager it is activated, asked again until the
# manager has done it (a window not yet managed is not activated): the
# manager gives the focus itself, with the time of its own events. Never
# the keyboard focus set directly: that carries the server's time, later
# than the manager's, and the server would ignore every focus change the
# manager makes after it (i3 tiled a full-screen game as another program
# was activated, and the game never heard the focus go). With no manager
# the keyboard focus is all there is.
bring_forward() {
  if [ -n "${wm_pid:-}" ]; then
    wait_for 60 "the window manager did not activate the window $1" activated "$1"
  else
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  fi
}
activated() {
  active_is "$1" && return 0
  xdotool windowactivate "$1" 2>/dev/null
  active_is "$1"
}
# screen_point LX LY: where the game's point LX, LY (800 x 600) lies on the
# screen: the picture fills the window's width or height, centred, as the
# renderers lay it out at full screen (one to one in a window).
screen_point() {
  awk -v x="$1" -v y="$2" -v wx="$X" -v wy="$Y" -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
    s = w / 800 < h / 600 ? w / 800 : h / 600
    printf "%d %d", wx + (w - 800 * s) / 2 + x * s, wy + (h - 600 * s) / 2 + y * s }'
}
finish() {
  wait "$pid"
  local status=$?
  pid=
  [ "$status" = 0 ] || report "the game ended with status $status"
}

# The menu's buttons (the demo's main panel at 262, 186; each button 220 x
# 52, the first at 28, 32 in it, one every 62 pixels down): Play, Options,
# Rules, Players, Quit.
menu_button() { echo "mousemove $(screen_point 400 $((186 + 32 + $1 * 62 + 26))) click 1"; }
# In the open options (the demo's): the "Play in a window" check box, then
# OK, clicked.
click_window_mode_and_ok() {
  eval "xdotool mousemove $(screen_point 230 340) click 1"
  sleep 0.3
  eval "xdotool mousemove $(screen_point 199 469) click 1"
}

