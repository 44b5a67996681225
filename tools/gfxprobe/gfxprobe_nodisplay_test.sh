#!/usr/bin/env bash
# Without a display every command fails at once with one clear line and status
# 1 (SDL would otherwise open an invisible window that never ends).
set -uo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
failed=0
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$probe" $args >"$work/out" 2>"$work/err"
  status=$?
  if [ "$status" != 1 ] || ! grep -q '^gfxprobe: no display: ' "$work/err"; then
    echo "FAILED $name: status $status, stderr:"; cat "$work/err"; failed=1
  fi
done <<CASES
window|window --frame-ms 1
app|app
render|render --driver OpenGL --scene ref --out $work/x.png
CASES
[ ! -e "$work/x.png" ] || { echo "FAILED render wrote a picture"; failed=1; }
[ "$failed" = 0 ] && echo "gfxprobe without a display: ok"
exit "$failed"
