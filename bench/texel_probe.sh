#!/usr/bin/env bash
# The memory a texture pixel costs: the game started on packs that hold the
# pack's sprite files 1, 2 and 3 times more under other names (every file
# under spr/ is loaded at the start, so each copy adds its bitmaps' texels),
# with the peak memory at the idle main menu of each (the start-up probe's
# peak_rss_mb). Prints per renderer:
#
#   TEXELS renderer=R texels_per_copy=T peak_rss_mb=M0,M1,M2,M3 bytes_per_texel=B
#
# bytes_per_texel: the least-squares slope of the peak against the texels
# added; a picture held once (the device's copy) costs about 4, one held
# twice (the decoded image beside it) about 8. A first line gives the load
# average.
#
#   bench/texel_probe.sh GAME PACK [RENDERER...]    (default: D3D8 OpenGL SFTW)
#
# paktool and sprtool are taken from GAME's folder (or $PAKTOOL, $SPRTOOL).
# Without $DISPLAY the start-up probe runs itself under xvfb-run.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 GAME PACK [RENDERER...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1") pack=$(realpath "$2")
shift 2
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=(D3D8 OpenGL SFTW)
paktool=${PAKTOOL:-$(dirname "$game")/paktool}
sprtool=${SPRTOOL:-$(dirname "$game")/sprtool}
for tool in "$paktool" "$sprtool"; do
  [ -x "$tool" ] || { echo "$0: no $(basename "$tool") at $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "TEXELS load=$(cut -d' ' -f1-3 /proc/loadavg) cores=$(nproc)"

"$paktool" extract "$pack" "$work/files" >/dev/null || { echo "$0: cannot extract $pack" >&2; exit 1; }
originals=("$work"/files/spr/*.spr)
[ -e "${originals[0]}" ] || { echo "$0: no sprite files under spr/ in $pack" >&2; exit 1; }
texels=0
for file in "${originals[@]}"; do
  n=$("$sprtool" info "$file" | awk '$1 == "bitmap" { split($3, s, "x"); t += s[1] * s[2] } END { print t + 0 }')
  texels=$((texels + n))
done

# The pack with `copies` more of every sprite file.
make_pack() {
  local copies=$1 out=$2 k file
  for ((k = 1; k <= copies; k++)); do
    for file in "${originals[@]}"; do
      cp "$file" "$work/files/spr/copy${k}_$(basename "$file")"
    done
  done
  (cd "$work/files" && find . -type f | sed 's|^\./||' | sort | xargs "$paktool" create "$out") >/dev/null ||
    { echo "$0: cannot make the pack with $copies copies" >&2; exit 1; }
  rm -f "$work"/files/spr/copy*_*.spr
}

declare -A peak
for copies in 0 1 2 3; do
  make_pack "$copies" "$work/pack$copies.pak"
  while IFS= read -r line; do
    case $line in
      "PROBE renderer="*failed*) echo "$line (copies=$copies)" ;;
      "PROBE renderer="*)
        r=$(sed 's/^PROBE renderer=\([^ ]*\).*/\1/' <<< "$line")
        peak[$r,$copies]=$(sed -n 's/.* peak_rss_mb=\([0-9]*\).*/\1/p' <<< "$line") ;;
    esac
  done < <(PROBE_IDLE_FRAMES=${PROBE_IDLE_FRAMES:-180} PROBE_LOOP_FRAMES=${PROBE_LOOP_FRAMES:-30} \
    PROBE_FILL_FRAMES=${PROBE_FILL_FRAMES:-1} "$here/startup_probe.sh" "$game" "$work/pack$copies.pak" "${renderers[@]}")
  rm -f "$work/pack$copies.pak"
done

failed=0
for r in "${renderers[@]}"; do
  if [ -z "${peak[$r,0]:-}" ] || [ -z "${peak[$r,1]:-}" ] || [ -z "${peak[$r,2]:-}" ] || [ -z "${peak[$r,3]:-}" ]; then
    echo "TEXELS renderer=$r failed: a start without a figure"
    failed=1
    continue
  fi
  awk -v r="$r" -v t="$texels" -v m0="${peak[$r,0]}" -v m1="${peak[$r,1]}" -v m2="${peak[$r,2]}" -v m3="${peak[$r,3]}" 'BEGIN {
    # Slope of the peak (bytes) over the added texels 0, t, 2t, 3t.
    sx = 0; sy = 0; sxx = 0; sxy = 0; m[0] = m0; m[1] = m1; m[2] = m2; m[3] = m3
    for (i = 0; i < 4; i++) { x = i * t; y = m[i] * 1048576; sx += x; sy += y; sxx += x * x; sxy += x * y }
    slope = (4 * sxy - sx * sy) / (4 * sxx - sx * sx)
    printf "TEXELS renderer=%s texels_per_copy=%d peak_rss_mb=%s,%s,%s,%s bytes_per_texel=%.2f\n", r, t, m0, m1, m2, m3, slope }'
done
exit $failed
