# Shared by the e2e scripts: a run folder as an installation holds it (the
# pack, the shortcut the game requires beside it, Settings.xml naming the
# renderer unless the default driver table is played), a fresh data folder,
# and the game started on a script.
fail() { echo "FAIL: $*"; exit 1; }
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

# A window manager (openbox) on the script's display, as a player's desktop
# has one: it gives the focus on a click, puts a full-screen window in its
# full-screen state, iconifies and restores. It manages windows when this
# returns, and ends with the script. Only for scripts on an X server of
# their own: it would manage every other test's windows too.
start_window_manager() {
  command -v openbox > /dev/null || missing "the window manager openbox (the package openbox)"
  command -v xprop > /dev/null || missing "the command xprop (the package x11-utils)"
  openbox --sm-disable > "$artefacts/openbox.txt" 2>&1 &
  wm_pid=$!
  at_exit 'kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null'
  local end=$((SECONDS + 30))
  # A manager announces itself on the root window once it has taken it.
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended at its start: $(tail -n 3 "$artefacts/openbox.txt")"
    [ $SECONDS -lt $end ] || fail "openbox did not take the display within 30 s"
    sleep 0.1
  done
}

# The scripts that drive the game with real X input need the display,
# xdotool and the programs they name (outside CI they skip without them).
need_x_input() {
  need_display xdotool "$@"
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
  echo "--- stdout"; grep -v '^SOUND ' "$work/stdout.txt" | tail -n 20
  echo "--- stderr"; tail -n 20 "$work/stderr.txt"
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
    kill -0 "$pid" 2>/dev/null || report "the game ended before step $n"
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
# folder ($artefacts/NAME/work), its window ($wid) found and focused; X and
# Y are the window's position, WIDTH and HEIGHT its size: 800 x 600 in a
# window, the display's at full screen. The software renderer in a window
# unless the call names another (see new_run; a scripted game plays in a
# window unless Settings.xml asks for full screen).
start() {
  local renderer=${3:-SFTW} mode=${4:-window}
  work="$artefacts/$1/work"
  new_run "$work" "$renderer" "$pack" "$mode"
  printf '%s' "$2" > "$work/run/script.txt"
  (cd "$work/run" &&
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ENGINE_AUTOTEST="$work/run/script.txt" \
      ENGINE_AUTOTEST_WINDOW_INPUT=1 SDL_VIDEODRIVER=x11 exec "$game" >"$work/stdout.txt" 2>"$work/stderr.txt") &
  pid=$!
  wid=
  for _ in $(seq 1200); do
    wid=$(xdotool search --all --pid "$pid" --name '^Tamberwickson$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || report "the game ended before its window showed"
    sleep 0.1
  done
  [ -n "$wid" ] || report "no window titled Tamberwickson"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  state 1 >/dev/null
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  local want
  want=800x600
  [ "$mode" = full ] && want=$(xdotool getdisplaygeometry | tr ' ' x)
  [ "${WIDTH}x${HEIGHT}" = "$want" ] || report "the window is ${WIDTH}x${HEIGHT}, not $want"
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

