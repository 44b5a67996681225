#!/usr/bin/env bash
# Drives `gfxprobe window` with xdotool under the test suite's X server and
# checks the input edges it prints. Exit 77 (skipped) without a display.
set -uo pipefail
probe=$1
closer=$2
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "no X display: skipped"
  exit 77
fi

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work

fail() {
  echo "FAILED: $*"
  echo "--- stdout"; cat "$work/out"
  echo "--- stderr"; tail -20 "$work/err"
  exit 1
}
# Waits for a line in a file. The limit only ends a hung run: a sanitizer
# build on a busy machine can take many seconds to start or to answer.
wait_for() {
  local pattern=$1 file=$2
  for _ in $(seq 600); do
    grep -qx -- "$pattern" "$file" && return 0
    sleep 0.1
  done
  fail "no line '$pattern'"
}
count() { grep -cx -- "$1" "$work/out"; }

# Slow frames, so that quick bursts of events land in one tick.
"$probe" window --frame-ms 150 >"$work/out" 2>"$work/err" &
pid=$!

wid=$(timeout 60 xdotool search --sync --name '^gfxprobe$' | head -1)
[ -n "$wid" ] || fail "no window titled gfxprobe"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
wait_for "gfxprobe: ticking" "$work/err"
eval "$(xdotool getwindowgeometry --shell "$wid")" # X, Y: the client area's origin
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}"

xdotool mousemove $((X + 400)) $((Y + 300))
wait_for "move 400 300" "$work/out"

# A held key is one edge, however many ticks it is held.
xdotool keydown Control_R; sleep 0.6; xdotool keyup Control_R
wait_for "key 157" "$work/out"
xdotool keydown Escape; sleep 0.6; xdotool keyup Escape
wait_for "key 1" "$work/out"
sleep 0.3
[ "$(count 'key 157')" = 1 ] || fail "right Ctrl reported $(count 'key 157') times"
[ "$(count 'key 1')" = 1 ] || fail "Esc reported $(count 'key 1') times"

# A button edge, then a drag far outside: clamped to the logical screen.
xdotool mousedown 1
wait_for "button 0 400 300" "$work/out"
xdotool mousemove $((X - 5)) $((Y + 900))
wait_for "move 0 599" "$work/out"
xdotool mouseup 1
xdotool mousemove $((X + 400)) $((Y + 300))
wait_for "move 400 300" "$work/out"

# Three wheel steps in one tick: the probe is stopped while they are sent,
# so its next pump finds all three waiting.
kill -STOP "$pid"
xdotool click --delay 1 --repeat 3 4
xdotool getmouselocation >/dev/null # a round trip: the server has made all three events
kill -CONT "$pid"
wait_for "wheel 360" "$work/out"

"$closer" "$wid" || fail "could not ask the window to close"
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after the close request"
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "exit status $status"
echo "gfxprobe: all input edges seen"
