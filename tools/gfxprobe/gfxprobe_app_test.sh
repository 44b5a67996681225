#!/usr/bin/env bash
# Runs `gfxprobe app` (a default start: the Direct3D 8 renderer) and the game
# through the engine's real start-up under
# the test suite's X server and checks what X shows, that frames wait for the
# display's rate instead of spinning, and that an idle window is shown again
# after it was hidden. Without a display it is skipped (failed in CI).
#
# The frame rate is reported, never required from below: a busy machine may
# draw fewer frames. What must hold on any machine is the upper side: at
# most about 60 frames per second, the probe's and the game's, and for the
# probe's simple scene less than half a core of CPU time.
set -uo pipefail
probe=$1
game=$2
pack=$3 # the demo pack the build made
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display xdotool import

source "$(dirname "${BASH_SOURCE[0]}")/x_test_lib.sh"
# The sanitizers' quarantine keeps freed memory from being reused, so the
# large buffers Mesa makes for every frame cost fresh pages each time: a
# cost of the checking build, not of the program measured here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"

# Waits up to $2 seconds for a line matching the pattern in the output.
wait_for_match() {
  for _ in $(seq $(($2 * 10))); do
    grep -qE -- "$1" "$work/out" && return 0
    kill -0 "$pid" 2>/dev/null || fail "ended before '$1'"
    sleep 0.1
  done
  fail "no line '$1'"
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_ms() { date +%s%3N; }
# The colour of a pixel of the window as X shows it, as "r,g,b".
shown() {
  import -window "$wid" "$work/shot.png" || fail "no screenshot"
  convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}
# Waits until X shows the probe's picture (a minute at most: only a fault
# takes it), else fails saying what it shows.
check_picture() {
  for _ in $(seq 300); do
    [ "$(shown 20 20)" = "0,0,255" ] && [ "$(shown 150 125)" = "255,0,0" ] && return 0
    sleep 0.1
  done
  [ "$(shown 20 20)" = "0,0,255" ] || fail "$1: (20, 20) is $(shown 20 20), not blue"
  [ "$(shown 150 125)" = "255,0,0" ] || fail "$1: (150, 125) is $(shown 150 125), not red"
}
# CPU share of a process over a span of wall time, in percent of one core.
cpu_percent() {
  local ticks=$(( $3 - $1 )) ms=$(( $4 - $2 )) hz
  hz=$(getconf CLK_TCK)
  echo $(( ticks * 1000 * 100 / hz / ms ))
}

cd "$work"
"$probe" app >"$work/out" 2>"$work/err" &
pid=$!
wait_for_match "^gfxprobe: drawing with 'Direct3D 8'$" 60
t0=$(now_ms); c0=$(cpu_ticks "$pid")
wid=$(timeout 10 xdotool search --sync --name '^gfxprobe$' | head -1)
[ -n "$wid" ] || fail "no window titled gfxprobe"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}"
check_picture "drawn"

wait_for_match "^fps [0-9]+$" 15
t1=$(now_ms); c1=$(cpu_ticks "$pid")
fps=$(grep -E '^fps' "$work/out" | cut -d' ' -f2)
cpu=$(cpu_percent "$c0" "$t0" "$c1" "$t1")
echo "gfxprobe app: $fps frames per second, $cpu% of one core"
[ "$fps" -le 66 ] || fail "$fps frames per second: the frames do not wait"
[ "$cpu" -lt 50 ] || fail "$cpu% of one core"

# Hidden and shown again: the window loses the focus and the application
# goes idle; the picture must still be shown (drawn again from the kept
# frame when X asks, or kept by an X server with backing store).
xdotool windowunmap --sync "$wid"
xdotool windowmap --sync "$wid"
check_picture "shown again"
c2=$(cpu_ticks "$pid"); t2=$(now_ms)
sleep 1 # the span the idle CPU share is measured over
c3=$(cpu_ticks "$pid"); t3=$(now_ms)
echo "gfxprobe app idle: $(cpu_percent "$c2" "$t2" "$c3" "$t3")% of one core"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "gfxprobe app: exit status $status after SIGTERM"

# The game at its idle main menu in a window, its frames paced as a
# player's are (the script's `pace on`): they wait for the display's rate.
# The software renderer redraws only what changed, so its frames cost less
# than the display's period where the game is built to be played (the
# Release game, when the suite is given one): a loop that does not wait draws
# more than twice as many there. What they cost depends on the machine and
# the build (the OpenGL renderers redraw the menu's animated pictures whole,
# on a software rasteriser here): reported, not required.
printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' >play.url
cp "$pack" Tamberwickson.pak || fail "no demo pack at $pack"
echo '<settings><graphics driver="SFTW" fullscreen="off"/></settings>' >Settings.xml
printf 'wait screen=CPartMainMenu menu=idle max 3000\npace on\n+30 dump\n+240 dump\n+30 quit\n' >script.txt
ENGINE_AUTOTEST=$work/script.txt "$game" >"$work/out" 2>"$work/err" &
pid=$!
frames() { grep -c '^STATE frame=' "$work/out"; }
wait_for_frames() {
  for _ in $(seq 6000); do
    [ "$(frames)" -ge "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its idle menu's frames were counted"
    sleep 0.02
  done
  fail "the game's idle menu did not reach its frame $1"
}
wait_for_frames 1
c0=$(cpu_ticks "$pid"); t0=$(now_ms)
wait_for_frames 2
c1=$(cpu_ticks "$pid"); t1=$(now_ms)
fps=$(( 240 * 1000 / (t1 - t0) ))
echo "game: $fps frames per second at its idle menu, $(cpu_percent "$c0" "$t0" "$c1" "$t1")% of one core"
[ "$fps" -le 66 ] || fail "the game draws $fps frames per second at its idle menu: its frames do not wait"
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "game: exit status $status at the script's end"
echo "gfxprobe app: all checks passed"
