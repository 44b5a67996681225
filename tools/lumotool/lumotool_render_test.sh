#!/usr/bin/env bash
# The demo's fire and match drawn through the engine adapter and OpenGL: the
# saved frames must show the effect over the background.
set -euo pipefail
tool="$1"
dir="$(mktemp -d lumorender.XXXXXX)"
trap 'rm -rf "$dir"' EXIT
"$tool" make "$dir/demo.lumo"
for name in fire match; do
  set +e
  "$tool" render "$dir/demo.lumo" "$name" --out "$dir/$name.png" > "$dir/$name.txt"
  rc=$?
  set -e
  [ $rc -eq 77 ] && exit 77
  [ $rc -eq 0 ] || { cat "$dir/$name.txt"; exit 1; }
  test -s "$dir/$name.png"
  lit=$(sed -n 's/.* \([0-9]*\) lit pixels$/\1/p' "$dir/$name.txt")
  [ "${lit:-0}" -gt 300 ] || { echo "$name: only ${lit:-0} lit pixels"; exit 1; }
done
echo "lumotool render: ok"
