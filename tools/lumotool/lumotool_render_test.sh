#!/usr/bin/env bash
# The demo's fire and match drawn through the engine adapter and OpenGL: the
# saved frames must show the effect over the background.
set -euo pipefail
tool="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../common/prerequisites_lib.sh"
need_display
dir="$(mktemp -d lumorender.XXXXXX)"
trap 'rm -rf "$dir"' EXIT
"$tool" make "$dir/demo.lumo"
for name in fire match; do
  "$tool" render "$dir/demo.lumo" "$name" --out "$dir/$name.png" > "$dir/$name.txt"
  test -s "$dir/$name.png"
  lit=$(sed -n 's/.* \([0-9]*\) lit pixels$/\1/p' "$dir/$name.txt")
  [ "${lit:-0}" -gt 300 ] || { echo "$name: only ${lit:-0} lit pixels"; exit 1; }
done
if DISPLAY= WAYLAND_DISPLAY= "$tool" render "$dir/demo.lumo" fire --out "$dir/x.png" 2> "$dir/nodisplay.txt"; then
  echo "rendered without a display"; exit 1
fi
grep -q '^lumotool: no display' "$dir/nodisplay.txt"
echo "lumotool render: ok"
