#!/usr/bin/env bash
# The start-up probe: starts the game on a data pack once with each renderer,
# as an autotest script that waits for the main menu to take input, and
# prints one line per renderer:
#
#   PROBE renderer=R menu_s=S peak_rss_mb=M resampled_uploads=N idle_cores=C
#         idle_main_cores=T idle_fps=F loop_fps=L idle_vs_loop=X
#         fill_draws=D fill_px=P blended_px=B frame_ms=F present_ms=R
#
# menu_s: seconds from the start to the idle main menu (the script's clock
# runs the splash and the menu's intro without waiting for the display);
# peak_rss_mb: the process's peak resident memory at that moment;
# resampled_uploads: the texture uploads the log says were resized;
# idle_cores: CPU (all threads) per second while the idle menu runs paced
# at the display's rate for PROBE_IDLE_FRAMES frames; idle_main_cores: the
# part of it on the main thread (the engine's own, with what the driver does
# there), the rest being the driver's and the sound's threads (llvmpipe
# rasterises in threads of its own); idle_vs_loop: the CPU
# of one such frame over that of the same frame drawn in a loop (unpaced,
# PROBE_LOOP_FRAMES frames); fill_draws, fill_px, blended_px: the draws,
# pixels and blended pixels that reached the device per frame of the idle
# menu (the autotest's `timing report` means, over PROBE_FILL_FRAMES frames
# drawn after the others: counting costs CPU of its own); frame_ms,
# present_ms: the medians of a whole frame and of its present over those
# frames, unpaced. A first line gives the load average.
#
#   bench/startup_probe.sh GAME PACK [RENDERER[:full]...]    (default: D3D8 OpenGL SFTW)
#
# A renderer named with ":full" (D3D8:full) plays full screen, the picture
# scaled into the display, as a new installation starts; otherwise in a
# window.
#
# Without $DISPLAY it runs itself under xvfb-run on a 1024x768 screen.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 GAME PACK [RENDERER...]" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-noreset -screen 0 1024x768x24' "$0" "$@"
fi
game=$(realpath "$1") pack=$(realpath "$2")
shift 2
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=(D3D8 OpenGL SFTW)
idle_frames=${PROBE_IDLE_FRAMES:-900}
loop_frames=${PROBE_LOOP_FRAMES:-300}
fill_frames=${PROBE_FILL_FRAMES:-120}
ticks=$(getconf CLK_TCK)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "PROBE load=$(cut -d' ' -f1-3 /proc/loadavg) cores=$(nproc)"

now() { date +%s.%N; }
# CPU seconds of the process and all its threads.
cpu() { awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat" 2>/dev/null; }
# CPU seconds of its main thread alone (a command name with spaces would
# shift the fields, the game's has none).
main_cpu() { awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/task/$1/stat" 2>/dev/null; }

probe() {
  local renderer=$1 dir=$work/$1 fullscreen=off
  [ "${renderer%:full}" != "$renderer" ] && fullscreen=on
  # A runtime folder of its own: the game's single-instance lock there
  # never meets another game (a test's beside it, or a player's).
  mkdir -p "$dir/run" "$dir/data"
  mkdir -p -m 700 "$dir/runtime"
  cp "$pack" "$dir/run/Tamberwickson.pak"
  printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' > "$dir/run/play.url"
  printf '<settings><graphics driver="%s" fullscreen="%s"/></settings>\n' "${renderer%:full}" "$fullscreen" \
    > "$dir/run/Settings.xml"
  printf 'exit-cap 1000000\nwait screen=CPartMainMenu menu=idle max 100000\ndump\npace on\n+%d dump\npace off\n+%d dump\ntiming on\n+%d timing report\n+1 quit\n' \
    "$idle_frames" "$loop_frames" "$fill_frames" > "$dir/run/script.txt"

  local start pid
  start=$(now)
  exec 3< <(cd "$dir/run" && XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
    ENGINE_AUTOTEST="$dir/run/script.txt" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    ENGINE_NO_MESSAGEBOX=1 ENGINE_NO_SHELL_OPEN=1 exec "$game" 2> "$dir/stderr.txt")
  pid=$!
  local n=0 menu="" rss="" t=() c=() m=() f=() line timing=
  while IFS= read -r -u 3 line; do
    case $line in
      STATE*)
        t[n]=$(now) c[n]=$(cpu "$pid") m[n]=$(main_cpu "$pid")
        f[n]=$(sed 's/^STATE frame=\([0-9]*\).*/\1/' <<< "$line")
        if [ "$n" = 0 ]; then
          menu=$(awk -v a="$start" -v b="${t[0]}" 'BEGIN { printf "%.2f", b - a }')
          rss=$(awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")
        fi
        n=$((n + 1)) ;;
      TIMING*) timing=$line ;;
      "AUTOTEST FAILED"*) echo "PROBE renderer=$renderer failed: $line" ;;
    esac
  done
  exec 3<&-
  wait "$pid" 2>/dev/null
  local status=$?
  if [ "$n" -lt 3 ] || [ -z "$timing" ]; then
    echo "PROBE renderer=$renderer failed: status $status, $n of 3 states, ${timing:+a }${timing:-no }timing report; stderr:"
    tail -n 5 "$dir/stderr.txt"
    return 1
  fi
  local log=$dir/data/Harwelkin/Tamberwickson/Tamberwickson.log resampled
  resampled=$(grep -c 'Resizing bitmap from' "$log" 2>/dev/null)
  figure() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<< "$timing"; }
  awk -v r="$renderer" -v menu="$menu" -v rss="$rss" -v res="${resampled:-0}" \
    -v t0="${t[0]}" -v t1="${t[1]}" -v t2="${t[2]}" -v c0="${c[0]}" -v c1="${c[1]}" -v c2="${c[2]}" -v m0="${m[0]}" -v m1="${m[1]}" \
    -v f0="${f[0]}" -v f1="${f[1]}" -v f2="${f[2]}" \
    -v draws="$(figure fill_draws)" -v px="$(figure fill_px)" -v blended="$(figure blended_px)" \
    -v frame_ms="$(figure frame_ms)" -v present_ms="$(figure present_ms)" 'BEGIN {
      idle = (c1 - c0) / (t1 - t0); idle_main = (m1 - m0) / (t1 - t0); fps = (f1 - f0) / (t1 - t0); lfps = (f2 - f1) / (t2 - t1)
      per_idle = (c1 - c0) / (f1 - f0); per_loop = (c2 - c1) / (f2 - f1)
      printf "PROBE renderer=%s menu_s=%s peak_rss_mb=%s resampled_uploads=%d idle_cores=%.2f idle_main_cores=%.2f idle_fps=%.1f loop_fps=%.1f idle_vs_loop=%.2f fill_draws=%s fill_px=%s blended_px=%s frame_ms=%s present_ms=%s\n",
        r, menu, rss, res, idle, idle_main, fps, lfps, (per_loop > 0 ? per_idle / per_loop : 0), draws, px, blended, frame_ms, present_ms }'
}

failed=0
for renderer in "${renderers[@]}"; do
  probe "$renderer" || failed=1
done
exit $failed
