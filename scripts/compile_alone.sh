#!/usr/bin/env bash
# Proves that every source of the project compiles on its own. The builds
# compile each target's sources in batches (ENGINE_UNITY), where a source
# that lacks an #include still compiles when an earlier source of its batch
# brings the header in; so a tree is configured here without batches, which
# gives every source its own command line, and each source is compiled alone
# from it for its syntax only (parsed and checked, no code generated: the
# builds generate the code). clang parses the fastest of the two compilers
# the project builds with, and warnings are the builds' business.
#
#   scripts/compile_alone.sh [--shipped] [BUILD_DIR] [JOBS]   (build/alone, nproc)
#
# --shipped: only the sources of the libraries and programs (no tests, test
# support or benchmarks), at a third of the cost.
#
# Prints each failing source with its errors, and one line with the count;
# status 1 when a source does not compile alone.
set -euo pipefail
cd "$(dirname "$0")/.."
with=ON
if [ "${1:-}" = --shipped ]; then
  with=OFF
  shift
fi
dir=${1:-build/alone}
jobs=${2:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_UNITY=OFF -DENGINE_BENCH=$with \
  -DENGINE_TESTS=$with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$dir.configure.log" ||
  { cat "$dir.configure.log"; exit 1; }

# One line per source from compile_commands.json (one field per line as
# CMake writes it): the folder, a tab, and the command with its output
# options turned into -fsyntax-only.
commands=$dir/compile_alone.txt
awk '
  /^  "directory": / { sub(/^  "directory": "/, ""); sub(/",$/, ""); directory = $0 }
  /^  "command": / {
    sub(/^  "command": "/, ""); sub(/",$/, "")
    gsub(/\\"/, "\""); gsub(/\\\\/, "\\")
    sub(/ -o [^ ]+ -c /, " -w -fsyntax-only ")
    print directory "\t" $0
  }' "$dir/compile_commands.json" > "$commands"
count=$(wc -l < "$commands")
[ "$count" -gt 0 ] || { echo "compile-alone check: no commands in $dir/compile_commands.json" >&2; exit 1; }

failures=$dir/compile_alone.failures
: > "$failures"
export failures
# shellcheck disable=SC2016 # expanded by the inner shell
tr '\n' '\0' < "$commands" | xargs -0 -P "$jobs" -n 1 bash -c '
  directory=${1%%$'"'"'\t'"'"'*} command=${1#*$'"'"'\t'"'"'}
  if ! out=$(cd "$directory" && eval "$command" 2>&1); then
    printf "%s\n%s\n" "${command##* }" "$out" >> "$failures"
  fi' _
failed=$(grep -c '^/' "$failures" || true)
cat "$failures"
echo "compile-alone check: $count sources, $failed failed"
[ "$failed" -eq 0 ]
