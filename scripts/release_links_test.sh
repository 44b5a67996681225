#!/usr/bin/env bash
# Every library and program of the Release tree loads every project library
# its twin in this (Debug) tree loads: a library the Release link drops takes
# its static registrations with it, and only a run of the Release binaries
# would show it. What counts is what the loader loads: the DT_NEEDED entries
# followed through the tree's own libraries (a sanitizer build names every
# library of the link directly, a Release build only those it calls, so the
# direct entries differ where nothing is lost).
#   release_links_test.sh DEBUG_TREE RELEASE_TREE
set -euo pipefail
debug=$1 release=$2
fail() { echo "FAIL: $*"; exit 1; }
[ -d "$release/lib" ] || fail "no Release tree at $release (build it first)"

declare -A needed_of
# needed TREE FILE: the file's DT_NEEDED entries that are the tree's own
# libraries, one a line.
needed() {
  local key="$1/$2"
  if [ -z "${needed_of[$key]+set}" ]; then
    needed_of[$key]=$(readelf -d "$2" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' |
      while read -r lib; do [ -f "$1/lib/$lib" ] && echo "$lib"; done || true)
  fi
  printf '%s' "${needed_of[$key]}"
}

# loaded TREE FILE: the tree's libraries the loader loads for the file.
loaded() {
  local tree=$1 file=$2 lib
  local -A seen=()
  local queue=()
  mapfile -t queue < <(needed "$tree" "$file")
  while [ ${#queue[@]} -gt 0 ]; do
    lib=${queue[0]}
    queue=("${queue[@]:1}")
    [ -n "$lib" ] && [ -z "${seen[$lib]+set}" ] || continue
    seen[$lib]=1
    mapfile -t -O ${#queue[@]} queue < <(needed "$tree" "$tree/lib/$lib")
  done
  printf '%s\n' "${!seen[@]}" | sort
}

compared=0 missing=0
for file in "$release"/lib/*.so "$release"/bin/*; do
  [ -f "$file" ] || continue
  twin="$debug/${file#"$release"/}"
  [ -f "$twin" ] || continue
  lost=$(comm -23 <(loaded "$debug" "$twin") <(loaded "$release" "$file") | grep . || true)
  if [ -n "$lost" ]; then
    echo "${file#"$release"/} does not load what its Debug twin loads: $(echo $lost)"
    missing=$((missing + 1))
  fi
  compared=$((compared + 1))
done
[ "$compared" -gt 0 ] || fail "no file of $release has a twin in $debug"
[ "$missing" = 0 ] || fail "$missing of $compared Release files lose a library"
echo "$compared Release files load every project library their Debug twins load"
