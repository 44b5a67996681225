# shellcheck shell=bash
# What gfxprobe's tests under the test suite's X server share; sourced after
# `set -uo pipefail`. A scratch folder $work that holds the data, config and
# runtime folders and the output of the program started in the background
# ($work/out, $work/err; its id in $pid, ended at exit when still set), and
# fail, which shows that output. For the window tests: a wait for an exact
# line, a count of lines, the probe's window started and closed.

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
  echo "--- stdout"; cat "$work/out" 2>/dev/null
  echo "--- stderr"; tail -20 "$work/err" 2>/dev/null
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

# Starts `$probe window ARGS...` and waits until it ticks with the focus;
# sets wid and the client area's origin and size (X, Y, WIDTH, HEIGHT).
start_window() {
  "$probe" window "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  wid=$(timeout 60 xdotool search --sync --name '^gfxprobe$' | head -1)
  [ -n "$wid" ] || fail "no window titled gfxprobe"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  wait_for "gfxprobe: ticking" "$work/err"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# Asks the window to close through $closer; the probe must end with status 0.
close_window() {
  "$closer" "$wid" || fail "could not ask the window to close"
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running after the close request"
  wait "$pid"
  local status=$?
  pid=
  [ "$status" = 0 ] || fail "exit status $status"
}
