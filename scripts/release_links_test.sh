#!/usr/bin/env bash
# Every library and program of the Release tree loads every project library
# its twin in this (Debug) tree loads: a library the Release link drops takes
# its static registrations with it, and only a run of the Release binaries
# would show it. What counts is what the loader loads: the DT_NEEDED entries
# (readelf -d) followed through the tree's own libraries (a sanitizer build
# names every library of the link directly, a Release build may reach some
# through others).
#   release_links_test.sh DEBUG_TREE RELEASE_TREE
set -euo pipefail
debug=$(cd "$1" && pwd)
release=$2
fail() { echo "FAIL: $*"; exit 1; }
[ -d "$release/lib" ] || fail "no Release tree at $release (build it first)"
release=$(cd "$release" && pwd)

# loads TREE FILE...: a line "FILE LIB" for every library of the tree the
# loader loads for each file (FILE relative to the tree).
loads() {
  local tree=$1
  shift
  (cd "$tree" && readelf -d "$@" lib/*.so) | awk '
    /^File: / { file = $2; next }
    /\(NEEDED\)/ { lib = $NF; gsub(/[][]/, "", lib); needed[file] = needed[file] " " lib }
    END {
      for (f in needed) {
        delete seen; n = split(needed[f], queue, " "); head = 1
        while (head <= n) {
          lib = queue[head++]
          if (lib in seen || !(("lib/" lib) in needed)) continue  # a system library
          seen[lib] = 1; print f, lib
          m = split(needed["lib/" lib], more, " ")
          for (i = 1; i <= m; i++) queue[++n] = more[i]
        }
      }
    }' | sort -u
}

files=()
for file in "$release"/lib/*.so "$release"/bin/*; do
  [ -f "$file" ] && [ -f "$debug/${file#"$release"/}" ] && files+=("${file#"$release"/}")
done
[ ${#files[@]} -gt 0 ] || fail "no file of $release has a twin in $debug"
lost=$(comm -23 <(loads "$debug" "${files[@]}") <(loads "$release" "${files[@]}"))
if [ -n "$lost" ]; then
  awk '{ lost[$1] = lost[$1] " " $2 } END { for (f in lost) print f " does not load what its Debug twin loads:" lost[f] }' \
    <<< "$lost" | sort
  fail "$(cut -d' ' -f1 <<< "$lost" | sort -u | wc -l) of ${#files[@]} Release files lose a library"
fi
echo "${#files[@]} Release files load every project library their Debug twins load"
