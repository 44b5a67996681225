#!/usr/bin/env bash
# Drives `gfxprobe window` with xdotool under the test suite's X server and
# checks the input edges it prints. Without a display it is skipped (failed in CI).
set -uo pipefail
probe=$1
closer=$2
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display xdotool

source "$(dirname "${BASH_SOURCE[0]}")/x_test_lib.sh"

# Slow frames, so that quick bursts of events land in one tick.
start_window --frame-ms 150
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}"

xdotool mousemove $((X + 400)) $((Y + 300))
wait_for "move 400 300" "$work/out"

# A held key is one edge, however many ticks it is held.
xdotool keydown Control_R; sleep 0.6; xdotool keyup Control_R
wait_for "key 157" "$work/out"
xdotool keydown Escape; sleep 0.6; xdotool keyup Escape
wait_for "key 1" "$work/out"

# A button edge, then a drag far outside: clamped to the logical screen.
xdotool mousedown 1
wait_for "button 0 400 300" "$work/out"
# The press came after the keys' ticks: any second edge of theirs is out.
[ "$(count 'key 157')" = 1 ] || fail "right Ctrl reported $(count 'key 157') times"
[ "$(count 'key 1')" = 1 ] || fail "Esc reported $(count 'key 1') times"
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

close_window
echo "gfxprobe: all input edges seen"
