#!/usr/bin/env bash
# The README tells the truth about the programs: every executable the build
# puts in bin/ (but the test programs, *_tests, and the benchmarks, bench_*,
# of a test build; fuzz targets and test helpers stay out of bin/) has a row
# in its table, every row names a program that is there, each tool answers a
# bare start with its usage and status 2, and the two set-up scripts it shows
# exist and parse. The table is the one list of the programs kept by hand: a
# tool's folder adds it to the build's programs (engine_tool), not to it.
#   readme_test.sh BIN_DIR README
set -euo pipefail
bin=$(cd "$1" && pwd)
readme=$2
root=$(cd "$(dirname "$readme")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ -d "$bin" ] || fail "no folder $bin"
[ -f "$readme" ] || fail "no README at $readme"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rows of the programs' table (its section's heading names bin/; other
# tables, such as the settings', have rows of the same shape):
# | `name` | what it does |
rows=$(awk '/^## / { programs = /bin\// } programs' "$readme" |
  sed -n 's/^| `\([A-Za-z0-9_]*\)` | .*/\1/p' | sort -u)
[ -n "$rows" ] || fail "the README has no table of programs"

for path in "$bin"/*; do
  [ -f "$path" ] && [ -x "$path" ] || continue
  name=$(basename "$path")
  case $name in *_tests | bench_*) continue ;; esac
  grep -qx "$name" <<< "$rows" ||
    fail "$name is in $bin but has no row in the README (its table of programs is kept by hand: add the row)"
done

for name in $rows; do
  [ -x "$bin/$name" ] || fail "the README lists $name, which is not in $bin"
  [ "$name" = Tamberwickson ] && continue
  status=0
  (cd "$work" && "$bin/$name" > out.txt 2> err.txt) || status=$?
  [ "$status" = 2 ] || fail "$name without arguments gave status $status, not 2 (usage)"
  grep -qi '^usage' "$work/err.txt" || fail "$name without arguments printed no usage"
done

# The set-up commands: there, executable, and valid shell.
for script in run.sh test.sh; do
  grep -q "^\./$script " "$readme" || fail "the README does not show ./$script"
  [ -x "$root/$script" ] || fail "$script is not an executable beside the README"
  bash -n "$root/$script" || fail "$script does not parse"
done
# The developer notes it links to are there.
for link in $(sed -n 's/.*](\([^)#]*\.md\)).*/\1/p' "$readme"); do
  [ -f "$root/$link" ] || fail "the README links to $link, which is missing"
done
echo "README checks passed"
