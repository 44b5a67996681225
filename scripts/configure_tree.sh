#!/usr/bin/env bash
# Configures a build tree with Ninja and the options given, unless it is one
# already: configuring again costs more than a second at every start of
# run.sh, and the build configures again by itself when a CMakeLists.txt or
# a folder's list of sources changed. A tree configured otherwise (other
# options) is configured with these. A tree made with another generator,
# which CMake refuses to configure again ("Does not match the generator
# used previously"), is configured afresh as CMake asks, without its cache
# and CMake's own files (CMakeFiles/); the cache is kept beside it,
# CMakeCache.txt.<generator>, with the settings it held, and nothing else of
# the tree is touched (what the other generator built stays, and is built
# again by Ninja).
#
#   scripts/configure_tree.sh SOURCE_DIR BUILD_DIR [NAME:TYPE=VALUE]...
#
# Each option as the cache writes it (CMAKE_BUILD_TYPE:STRING=Release), which
# is also how it is given to CMake (-D).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: scripts/configure_tree.sh SOURCE_DIR BUILD_DIR [NAME:TYPE=VALUE]..." >&2
  exit 2
fi
source=$1 build=$2
shift 2
cache=$build/CMakeCache.txt
configured() {
  [ -f "$build/build.ninja" ] && [ -f "$cache" ] || return 1
  local option
  for option in CMAKE_GENERATOR:INTERNAL=Ninja "$@"; do
    grep -qxF -- "$option" "$cache" || return 1
  done
}
configured "$@" && exit 0

generator=
[ -f "$cache" ] && generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
if [ -n "$generator" ] && [ "$generator" != Ninja ]; then
  # A cache kept aside before (the tree went back and forth) stays too.
  aside=$cache.${generator//[^A-Za-z0-9]/-}
  if [ -e "$aside" ]; then
    n=1
    while [ -e "$aside.$n" ]; do n=$((n + 1)); done
    aside=$aside.$n
  fi
  mv "$cache" "$aside"
  rm -rf "$build/CMakeFiles"
  echo "$build was made with the generator $generator: configured afresh with Ninja;" \
    "its settings are kept in $aside" >&2
fi
options=()
for option in "$@"; do
  options+=("-D$option")
done
cmake -S "$source" -B "$build" -G Ninja "${options[@]}"
