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

# new_run DIR RENDERER PACK: DIR/run is the run folder, DIR/data the data.
# RENDERER "default": no Settings.xml, so the game starts as a player's
# does (full screen, the first renderer of the table that starts).
new_run() {
  local dir=$1 renderer=$2 pack=$3
  rm -rf "$dir"
  mkdir -p "$dir/run" "$dir/data"
  cp "$pack" "$dir/run/Tamberwickson.pak"
  printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' > "$dir/run/play.url"
  [ "$renderer" = default ] ||
    printf '<settings><graphics driver="%s" fullscreen="off"/></settings>\n' "$renderer" > "$dir/run/Settings.xml"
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

# The game a script starts in the background ($pid, which it may have
# stopped) ends with the script.
end_game_on_exit() {
  pid=
  trap '[ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null' EXIT
}

# The scripts that drive the game with real X input need the display,
# xdotool and the ImageMagick program they name; without them they skip.
need_x_input() {
  if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null || ! command -v "$1" >/dev/null; then
    echo "no X display, xdotool or ImageMagick: skipped"
    exit 77
  fi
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
# only end a hung run.
state() {
  local n=$1 end=$((SECONDS + 120))
  while [ $SECONDS -lt $end ]; do
    line=$(grep '^STATE ' "$work/stdout.txt" | sed -n "${n}p")
    [ -n "$line" ] && { echo "$line"; return 0; }
    kill -0 "$pid" 2>/dev/null || report "the game ended before step $n"
    sleep 0.1
  done
  report "no step $n"
}
# Step N's state has every KEY=VALUE given, else the test fails with WHAT.
expect() {
  local n=$1 what=$2 line field
  shift 2
  line=$(state "$n") || { echo "$line"; exit 1; }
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
# start NAME SCRIPT: the game on the script in a fresh run folder
# ($artefacts/NAME/work), its window ($wid) found and focused; X and Y are
# the window's position.
start() {
  work="$artefacts/$1/work"
  new_run "$work" SFTW "$pack"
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
  [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || report "the window is ${WIDTH}x${HEIGHT}"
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
menu_button() { echo "mousemove $((X + 400)) $((Y + 186 + 32 + $1 * 62 + 26)) click 1"; }

