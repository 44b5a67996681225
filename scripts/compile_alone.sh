#!/usr/bin/env bash
# Proves that every source of the project compiles on its own, and every
# target's sources in one batch. The builds compile each target's sources in
# batches (ENGINE_UNITY), which hide two faults by where a source falls in
# the list:
# - a source that lacks an #include still compiles when an earlier source of
#   its batch brings the header in. A tree is configured here without
#   batches (BUILD_DIR), which gives every source its own command line, and
#   each source is compiled alone from it.
# - two sources of one target whose file-local names are alike (two helpers
#   or types of one name in anonymous namespaces, or one beside a function of
#   that name in a header) compile apart and break in one batch. A tree is
#   configured here with one batch per target (BUILD_DIR-batched), and each
#   batch of two sources or more is compiled: so no two sources of a target
#   can clash once the batches shift.
# Both for their syntax only (parsed and checked, no code generated: the
# builds generate the code). clang parses the fastest of the two compilers
# the project builds with, and warnings are the builds' business but for
# one: clang takes what C++17 lacks as its extensions, with a warning, where
# GCC refuses it (a call with template arguments of a function template
# that only argument-dependent lookup finds, dynamic_ref_cast<T>(p) without
# its namespace), so those warnings are errors.
#
#   scripts/compile_alone.sh [--shipped] [BUILD_DIR] [JOBS]   (build/alone, nproc)
#
# --shipped: only the sources of the libraries and programs (no tests, test
# support or benchmarks), at a third of the cost.
#
# Prints each failing source or target with its errors, and one line with
# the counts and the check's wall and CPU time; status 1 when one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
with=ON
if [ "${1:-}" = --shipped ]; then
  with=OFF
  shift
fi
dir=${1:-build/alone}
jobs=${2:-$(nproc)}
start=$SECONDS
mkdir -p "$(dirname "$dir")"
configure() { # configure DIR UNITY BATCH_SIZE
  CC=clang CXX=clang++ cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_UNITY="$2" \
    -DENGINE_UNITY_BATCH_SIZE="$3" -DENGINE_BENCH=$with -DENGINE_TESTS=$with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    > "$1.configure.log" || { cat "$1.configure.log"; exit 1; }
}
configure "$dir" OFF 16
configure "$dir-batched" ON 0

# One line per source from compile_commands.json (one field per line as
# CMake writes it): the folder, a tab, and the command with its output
# options turned into -fsyntax-only.
commands() {
  awk '
    /^  "directory": / { sub(/^  "directory": "/, ""); sub(/",$/, ""); directory = $0 }
    /^  "command": / {
      sub(/^  "command": "/, ""); sub(/",$/, "")
      gsub(/\\"/, "\""); gsub(/\\\\/, "\\")
      sub(/ -o [^ ]+ -c /, " -Wno-everything -Werror=c++20-extensions -fsyntax-only ")
      print directory "\t" $0
    }' "$1/compile_commands.json"
}
# The batches first: they are the longest, and do not end the run alone. A
# batch of one source is that source alone, compiled below.
commands "$dir-batched" | { grep -E '/Unity/unity_[0-9]+_[a-z]+\.[a-z]+$' || true; } |
  while IFS= read -r line; do
    [ "$(grep -c '^#include' "${line##* }")" -lt 2 ] || printf '%s\n' "$line"
  done > "$dir/compile_alone.txt"
batches=$(wc -l < "$dir/compile_alone.txt")
commands "$dir" >> "$dir/compile_alone.txt"
count=$(($(wc -l < "$dir/compile_alone.txt") - batches))
[ "$count" -gt 0 ] || { echo "compile-alone check: no commands in $dir/compile_commands.json" >&2; exit 1; }

failures=$dir/compile_alone.failures
: > "$failures"
export failures
# shellcheck disable=SC2016 # expanded by the inner shell
tr '\n' '\0' < "$dir/compile_alone.txt" | xargs -0 -P "$jobs" -n 1 bash -c '
  directory=${1%%$'"'"'\t'"'"'*} command=${1#*$'"'"'\t'"'"'} file=${1##* }
  if ! out=$(cd "$directory" && eval "$command" 2>&1); then
    case $file in
      */CMakeFiles/*.dir/Unity/*)
        target=${file%.dir/Unity/*} target=${target##*/CMakeFiles/}
        what="target $target: its sources do not compile in one batch ($file)" ;;
      *) what="$file: does not compile alone" ;;
    esac
    printf "%s\n%s\n" "$what" "$out" >> "$failures"
  fi' _
failed=$(grep -cE '^target [^ ]+: its sources do not compile in one batch|: does not compile alone$' "$failures" || true)
cat "$failures"
if grep -qE '^target [^ ]+: its sources do not compile in one batch' "$failures"; then
  echo "A target's sources that compile apart but not in one batch hold file-local names alike: rename one" \
    "(docs/DEVELOPING.md)."
fi
times > "$dir/compile_alone.times"
used=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%.0f", s }' \
  "$dir/compile_alone.times")
echo "compile-alone check: $count sources alone, $batches targets in one batch each, $failed failed" \
  "($((SECONDS - start)) s wall, $used s CPU)"
[ "$failed" -eq 0 ]
