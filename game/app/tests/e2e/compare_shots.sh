#!/usr/bin/env bash
# The pictures of a playthrough on the path a player with a graphics card
# takes (ENGINE_GL_AS_HARDWARE) against those of the same renderer's run on
# the software rasteriser's own path: the same pictures, each equal within 1
# per channel.
#   compare_shots.sh IMGTOOL SOFTWARE_ARTEFACTS HARDWARE_ARTEFACTS
set -euo pipefail
imgtool=$1 software=$2 hardware=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# Only a whole run's pictures: a failed or unfinished one leaves no mark.
for dir in "$software" "$hardware"; do
  [ -f "$dir/passed" ] || fail_and_end "$dir holds no passed playthrough (it failed or has not run)"
done
list() { (cd "$1" && ls shots/*.png *.png) | sort; }
list "$software" > "$hardware/work/software-shots.txt"
list "$hardware" > "$hardware/work/hardware-shots.txt"
if ! diff "$hardware/work/software-shots.txt" "$hardware/work/hardware-shots.txt" > "$hardware/work/shots.diff"; then
  cat "$hardware/work/shots.diff"
  fail_and_end "the two runs took other shots"
fi
largest=0 differing=0 count=0
while read -r shot; do
  count=$((count + 1))
  status=0
  line=$("$imgtool" compare "$software/$shot" "$hardware/$shot" 1) || status=$?
  [ "$status" = 0 ] || [ "$status" = 1 ] || fail_and_end "$shot: imgtool compare failed with status $status"
  [ -n "$line" ] || fail_and_end "$shot: the pictures have other sizes"
  d=${line##*largest=}
  [ "$d" -le "$largest" ] || largest=$d
  if [ "$status" != 0 ]; then
    echo "$shot: $line"
    differing=$((differing + 1))
  fi
done < "$hardware/work/software-shots.txt"
[ "$count" -gt 0 ] || fail_and_end "no shots to compare"
[ "$differing" = 0 ] || fail_and_end "$differing of $count pictures differ by more than 1 per channel"
echo "e2e shots on the hardware path: $count pictures as on the software path (largest difference $largest)"
