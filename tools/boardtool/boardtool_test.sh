#!/usr/bin/env bash
# boardtool end to end: matched cells and possible moves of small boards.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

expect() { # expect WANTED COMMAND...
  local want=$1; shift
  local got
  got=$("$@")
  [ "$got" = "$want" ] || { echo "FAIL: $* gave '$got', wanted '$want'"; exit 1; }
}
last() { "$@" | tail -n 1; }

printf 'a a a\na b c\na c b\n' > ell.txt
expect "0,0 h=3 v=3
1,0 h=3 v=1
2,0 h=3 v=1
0,1 h=1 v=3
0,2 h=1 v=3
matched=5" "$tool" matches ell.txt

n=0
for row in "a a a:3" "a A a:3" "a a a a:4" "a = a a:0" "a @ a a:0" "a b0 a a:0" "a ~a a:0"; do
  n=$((n + 1))
  echo "${row%:*}" > row$n.txt
  expect "matched=${row##*:}" last "$tool" matches row$n.txt
done
printf 'a a a a\n' > four.txt
[ "$("$tool" matches four.txt | grep -c 'h=4 v=1')" = 4 ] || { echo "FAIL: a run of four"; exit 1; }

printf 'a\nb\na\na\n' > column.txt
expect "0,0 D
moves=1
show=0,0" "$tool" moves column.txt
printf 'a a @ a\n' > relic.txt
expect "3,0 L
moves=1
show=none" "$tool" moves relic.txt

# Failures: one line on stderr, status 1 (2 for usage).
printf 'a ?\n' > bad.txt
if "$tool" matches bad.txt 2>err.txt; then echo "FAIL: bad token accepted"; exit 1; fi
grep -q "boardtool: board text line 1: unknown cell '?'" err.txt
if "$tool" moves missing.txt 2>err.txt; then echo "FAIL: missing file"; exit 1; fi
[ "$(wc -l < err.txt)" = 1 ] || { echo "FAIL: more than one line"; cat err.txt; exit 1; }
set +e
"$tool" 2>/dev/null; [ $? = 2 ] || { echo "FAIL: usage status"; exit 1; }
set -e
echo ok
