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
#   that name in a header) compile apart, and in one batch they either break
#   or, worse, compile: two functions of other parameters become overloads,
#   and a call of another source from its own anonymous namespace finds the
#   file-local one first and silently takes it; so does a call, from within
#   the file-local name's namespace, to a function of a namespace around it.
#   A tree is configured here with one batch per target (BUILD_DIR-batched),
#   and each batch of two sources or more is compiled, with its syntax tree
#   read (scripts/file_local_names.awk): a function or variable that a source
#   keeps file-local (an anonymous namespace, static, a const variable) whose
#   name another file of the batch declares too, in its namespace or one
#   around it, or where a using namespace brings it beside it, fails the
#   check, whether the batch compiles or not.
# Both for their syntax only (parsed and checked, no code generated: the
# builds generate the code). clang parses the fastest of the two compilers
# the project builds with, and warnings are the builds' business but for
# one: clang takes what C++17 lacks as its extensions, with a warning, where
# GCC refuses it (a call with template arguments of a function template
# that only argument-dependent lookup finds, dynamic_ref_cast<T>(p) without
# its namespace), so those warnings are errors.
#
#   scripts/compile_alone.sh [--shipped] [--target NAME]... [BUILD_DIR] [JOBS]   (build/alone, nproc)
#
# --shipped: only the sources of the libraries and programs (no tests, test
# support or benchmarks), at a third of the cost.
# --target NAME: only that target's sources (a library, such as
# engine_platform, a program, a test program such as engine_core_tests),
# each alone and in one batch; a contributor's check of what a change
# touches. Given more than once, each target named.
#
# Prints each failing source or target with its errors, and one line with
# the counts and the check's wall and CPU time; status 1 when one fails, 2
# for a command line it does not take or a target no command builds.
set -euo pipefail
cd "$(dirname "$0")/.."
with=ON
targets=()
usage() {
  echo "usage: scripts/compile_alone.sh [--shipped] [--target NAME]... [BUILD_DIR] [JOBS]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --shipped) with=OFF ;;
    --target)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[A-Za-z0-9_.+-]+$ ]]; then usage; fi
      targets+=("$2")
      shift ;;
    -*) usage ;;
    *) break ;;
  esac
  shift
done
[ $# -le 2 ] || usage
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
# CMake writes it): the folder, a tab, its target (from its object's path,
# CMakeFiles/<target>.dir/), a tab, and the command with its output options
# turned into -fsyntax-only; only the targets named, when some are.
commands() {
  awk -v targets="${targets[*]}" '
    BEGIN { n = split(targets, list, " "); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
    /^  "directory": / { sub(/^  "directory": "/, ""); sub(/",$/, ""); directory = $0 }
    /^  "command": / {
      sub(/^  "command": "/, ""); sub(/",$/, "")
      gsub(/\\"/, "\""); gsub(/\\\\/, "\\")
      target = ""
      if (match($0, / -o [^ ]+ /)) {
        target = substr($0, RSTART + 4, RLENGTH - 5)
        sub(/\.dir\/.*/, "", target)
        sub(/.*CMakeFiles\//, "", target)
      }
      sub(/ -o [^ ]+ -c /, " -Wno-everything -Werror=c++20-extensions -fsyntax-only ")
      if (n == 0 || target in wanted)
        print directory "\t" target "\t" $0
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
for target in "${targets[@]}"; do
  cut -f 2 "$dir/compile_alone.txt" | grep -qxF "$target" ||
    { echo "compile-alone check: no compile command builds a target '$target'" >&2; exit 2; }
done
[ "$count" -gt 0 ] || { echo "compile-alone check: no commands in $dir/compile_commands.json" >&2; exit 1; }

failures=$dir/compile_alone.failures
: > "$failures"
names_awk=$PWD/scripts/file_local_names.awk root=$PWD/
export failures names_awk root
# A batch's syntax tree goes through the name check as clang writes it (a
# hundred megabytes or more of text per batch, never stored); its errors
# and the check's lines are the batch's failure.
# shellcheck disable=SC2016 # expanded by the inner shell
tr '\n' '\0' < "$dir/compile_alone.txt" | xargs -0 -P "$jobs" -n 1 bash -c '
  set -o pipefail
  IFS=$'"'"'\t'"'"' read -r directory target command <<< "$1"
  file=${command##* }
  case $file in
    */CMakeFiles/*.dir/Unity/*)
      sources=$(mktemp) errors=$(mktemp)
      sed -n "s/^#include \"\\(.*\\)\"\$/\\1/p" "$file" > "$sources"
      compiled=yes
      names=$(cd "$directory" && eval "$command -Xclang -ast-dump" 2> "$errors" |
        awk -v sources="$sources" -f "$names_awk") || compiled=no
      out=$(cat "$errors")
      rm -f "$sources" "$errors"
      if [ -n "$names" ]; then
        printf "target %s: file-local names alike in its sources (%s):\n" "$target" "$file" >> "$failures"
        while IFS=$'"'"'\t'"'"' read -r name own others; do
          printf "  %s: file-local in %s%s\n" "$name" "$(sed "s| |, |g" <<< "${own//"$root"/}")" \
            "${others:+, also declared in ${others//"$root"/}}" >> "$failures"
        done <<< "$names"
      fi
      if [ $compiled = no ]; then
        printf "%s\n%s\n" "target $target: its sources do not compile in one batch ($file)" "$out" >> "$failures"
      fi ;;
    *)
      if ! out=$(cd "$directory" && eval "$command" 2>&1); then
        printf "%s\n%s\n" "$file: does not compile alone" "$out" >> "$failures"
      fi ;;
  esac' _
# A target whose batch fails both ways counts once.
failed=$({ grep -oE '^target [^ ]+: (its sources do not compile in one batch|file-local names alike)|^.*: does not compile alone$' \
  "$failures" || true; } | sed 's/^\(target [^ ]*\): .*/\1/' | sort -u | wc -l)
cat "$failures"
if grep -qE '^target [^ ]+: (its sources do not compile in one batch|file-local names alike)' "$failures"; then
  echo "A target's sources must not share a file-local name, nor give one a name that another file of the target" \
    "declares in the same namespace or one around it: rename the file-local one (docs/DEVELOPING.md)."
fi
times > "$dir/compile_alone.times"
used=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%.0f", s }' \
  "$dir/compile_alone.times")
echo "compile-alone check: $count sources alone, $batches targets in one batch each and their file-local names," \
  "$failed failed ($((SECONDS - start)) s wall, $used s CPU)"
[ "$failed" -eq 0 ]
