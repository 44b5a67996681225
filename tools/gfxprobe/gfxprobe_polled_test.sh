#!/usr/bin/env bash
# Drives `gfxprobe window --input polled` with xdotool under the test suite's
# X server: the polled keyboard and mouse drivers read the devices whole at
# each tick. A held key is one edge; a relative move and three wheel notches
# sum over the polls to what was sent; the log names each step's result.
# Without a display it is skipped (failed in CI).
set -uo pipefail
probe=$1
closer=$2
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display xdotool

source "$(dirname "${BASH_SOURCE[0]}")/x_test_lib.sh"

# The sums of the "delta" or "wheel" lines after line $2 of the output.
sum_after() {
  tail -n +$(($2 + 1)) "$work/out" | awk -v what="$1" '$1 == what { x += $2; y += $3 } END { print x + 0, y + 0 }'
}
# Waits until those sums are what was sent.
wait_for_sum() {
  local what=$1 from=$2 want=$3
  for _ in $(seq 300); do
    [ "$(sum_after "$what" "$from")" = "$want" ] && return 0
    sleep 0.1
  done
  fail "$what lines sum to '$(sum_after "$what" "$from")', not '$want'"
}

start_window --frame-ms 50 --input polled
# Its deltas are polled before the keys' edges below, ahead of any mark.
xdotool mousemove $((X + 400)) $((Y + 300))

# A held key is one edge, however many polls see it down.
xdotool keydown Control_R; sleep 0.6; xdotool keyup Control_R
wait_for "key 157" "$work/out"
xdotool keydown Escape; sleep 0.6; xdotool keyup Escape
wait_for "key 1" "$work/out"

# A move of (+30, -20), however the polls split it.
mark=$(wc -l <"$work/out")
xdotool mousemove_relative -- 30 -20
wait_for_sum delta "$mark" "30 -20"
# The move came after the keys' polls: any second edge of theirs is out.
[ "$(count 'key 157')" = 1 ] || fail "right Ctrl reported $(count 'key 157') times"
[ "$(count 'key 1')" = 1 ] || fail "Esc reported $(count 'key 1') times"

# Three wheel notches away from the user: 120 each.
mark=$(wc -l <"$work/out")
xdotool click --delay 50 --repeat 3 4
wait_for_sum wheel "$mark" "360 0"

close_window

log=$(find "$work/data" -name 'gfxprobe.log' | head -1)
[ -n "$log" ] || fail "no log"
for line in "DirectInputCreate(...) : S_OK" "CreateDevice(GUID_SysKeyboard,...) : S_OK" \
  "CreateDevice(GUID_SysMouse,...) : S_OK" "SetDataFormat(...) : S_OK" "SetCooperativeLevel(...) : S_OK"; do
  grep -qF -- "$line" "$log" || { cat "$log"; fail "the log has no '$line'"; }
done
echo "gfxprobe: the polled drivers saw every key, move and notch"
