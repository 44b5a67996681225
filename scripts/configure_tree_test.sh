#!/usr/bin/env bash
# How run.sh configures its tree (configure_tree.sh), on a scratch project:
# a new tree is configured, one configured with the options is left alone,
# one with other options is configured again, and one made with another
# generator is configured afresh with Ninja, its cache kept aside (also a
# second time) and the rest of the tree as it was.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir "$work/source"
cat > "$work/source/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(scratch NONE)
option(SCRATCH_FLAG "" OFF)
CMAKE
build=$work/build
cache=$build/CMakeCache.txt
configure() { # configure NAME WANTED-STATUS OPTIONS...: the output in $work/out.txt
  local name=$1 want=$2 status=0
  shift 2
  "$here/configure_tree.sh" "$work/source" "$build" "$@" > "$work/out.txt" 2>&1 || status=$?
  [ "$status" = "$want" ] || { cat "$work/out.txt"; fail "$name: status $status, not $want"; }
}
holds() { # holds NAME FILE LINE
  grep -qxF -- "$3" "$2" || fail "$1: $2 has no line '$3'"
}
configured_anew() { # configured_anew NAME YES|NO
  local said=no
  grep -q "^-- Configuring done" "$work/out.txt" && said=yes
  [ "$said" = "$2" ] || { cat "$work/out.txt"; fail "$1: configured: $said, not $2"; }
}

configure "a new tree" 0 SCRATCH_FLAG:BOOL=ON
configured_anew "a new tree" yes
[ -f "$build/build.ninja" ] || fail "a new tree: no build.ninja"
holds "a new tree" "$cache" SCRATCH_FLAG:BOOL=ON
configure "the same options" 0 SCRATCH_FLAG:BOOL=ON
configured_anew "the same options" no
configure "other options" 0 SCRATCH_FLAG:BOOL=OFF
configured_anew "other options" yes
holds "other options" "$cache" SCRATCH_FLAG:BOOL=OFF

# Another generator: Ninja Multi-Config needs nothing but CMake and Ninja.
for round in 1 2; do
  rm -rf "$cache" "$build/CMakeFiles" "$build/build.ninja"
  cmake -S "$work/source" -B "$build" -G "Ninja Multi-Config" -DSCRATCH_FLAG:BOOL=OFF > "$work/out.txt" 2>&1 ||
    { cat "$work/out.txt"; fail "another generator, round $round: the tree to begin with not made"; }
  holds "another generator, round $round: the tree to begin with" "$cache" "CMAKE_GENERATOR:INTERNAL=Ninja Multi-Config"
  echo "the user's $round" > "$build/kept.txt"
  configure "another generator, round $round" 0 SCRATCH_FLAG:BOOL=ON
  configured_anew "another generator, round $round" yes
  holds "another generator, round $round" "$cache" CMAKE_GENERATOR:INTERNAL=Ninja
  holds "another generator, round $round" "$cache" SCRATCH_FLAG:BOOL=ON
  [ -f "$build/build.ninja" ] || fail "another generator, round $round: no build.ninja"
  holds "another generator, round $round: the user's file" "$build/kept.txt" "the user's $round"
  aside=$cache.Ninja-Multi-Config
  [ "$round" = 2 ] && aside=$aside.1
  holds "another generator, round $round: the cache kept" "$aside" "CMAKE_GENERATOR:INTERNAL=Ninja Multi-Config"
  grep -qF "configured afresh with Ninja; its settings are kept in $aside" "$work/out.txt" ||
    { cat "$work/out.txt"; fail "another generator, round $round: no word of the cache kept aside"; }
done
[ -f "$cache.Ninja-Multi-Config" ] || fail "another generator: the first cache kept aside is gone"

status=0
"$here/configure_tree.sh" "$work/source" > /dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "no build folder: status $status, not 2"

[ "$failures" = 0 ] && echo "configure checks passed"
exit $((failures > 0))
