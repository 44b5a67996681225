#!/usr/bin/env bash
# boardtool end to end: matched cells and possible moves of small boards.
set -euo pipefail
tool=$1
pack=${2:-}
source "$(dirname "${BASH_SOURCE[0]}")/../common/tool_test_lib.sh"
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
grep -q "^boardtool: cannot read 'bad.txt': board text line 1: unknown cell '?'$" err.txt
if "$tool" moves missing.txt 2>err.txt; then echo "FAIL: missing file"; exit 1; fi
[ "$(wc -l < err.txt)" = 1 ] || { echo "FAIL: more than one line"; cat err.txt; exit 1; }
set +e
"$tool" 2>/dev/null; [ $? = 2 ] || { echo "FAIL: usage status"; exit 1; }
set -e
# A move's numbers by the tools' rule: a move refused is named before the
# usage, status 2. Each row: the move, then the moved cell's line of play, or
# "-" for a refusal.
printf 'a\nb\na\na\nc\n' > moved.txt
while read -r move cell; do
  status=0
  "$tool" play moved.txt --move "$move" > out.txt 2> err.txt || status=$?
  if [ "$cell" = - ]; then
    [ "$status" = 2 ] || { echo "FAIL: move '$move' gave status $status"; exit 1; }
    [ "$(head -1 err.txt)" = "boardtool: '$move' is not a move C,R:L|R|U|D" ] \
      || { echo "FAIL: move '$move' not named"; cat err.txt; exit 1; }
    sed -n 2p err.txt | grep -q '^usage: boardtool' || { echo "FAIL: move '$move': no usage"; exit 1; }
  elif [ "$status" != 0 ] || ! grep -q "swap $cell" out.txt; then
    echo "FAIL: move '$move'"; cat out.txt err.txt; exit 1
  fi
done <<'MOVES'
0,0:D 0,0 0,1
0x0,+0:D 0,0 0,1
0,00:D 0,0 0,1
0,0:X -
0,0:DD -
0,0D -
0,0x:D -
0,0.0:D -
0,0,0:D -
1:2:D -
0,:D -
MOVES

# play: one column a b a a c, the top two swapped: one run of three.
printf 'a\nb\na\na\nc\n' > column5.txt
expect "score=9 waves=1 ready=0 idle=1" last "$tool" play column5.txt --move 0,0:D
printf 'a\nb\na\na\nc\nlocks\n0\n1\n1\n1\n0\n' > locked5.txt
expect "score=15 waves=1 ready=0 idle=1" last "$tool" play locked5.txt --move 0,0:D
# A refused swap says "mismatch" when the items are back: two halves of
# 0.2 s, each seen to end a step after its curve.
printf 'a b c a\n' > refused.txt
"$tool" play refused.txt --move 0,0:R > refused.out
swap=$(sed -n 's/^step=\([0-9]*\) swap 0,0 1,0$/\1/p' refused.out)
mismatch=$(sed -n 's/^step=\([0-9]*\) sound mismatch$/\1/p' refused.out)
gap=$((mismatch - swap))
[ "$gap" -ge 12 ] && [ "$gap" -le 15 ] || { echo "FAIL: mismatch $gap steps after the swap"; exit 1; }
# Auto play on a filled 8 x 8 board: every score line obeys the points rule
# and they add up to the final score.
for r in 1 2 3 4 5 6 7 8; do echo '? ? ? ? ? ? ? ?'; done > eight.txt
"$tool" play eight.txt --seed 7 --auto 25 > eight.out
awk '/ score / { split($4, r, "="); split($5, c, "="); split($6, p, "=");
                 want = (r[2] >= 3 ? 2 * r[2] - 6 : 0) + (c[2] == 1 ? 5 : 3);
                 if (p[2] != want) { print "FAIL: " $0; bad = 1 } sum += p[2] }
     END { if (bad) exit 1; print "sum=" sum }' eight.out > sum.txt
grep -q "score=$(sed 's/sum=//' sum.txt) waves=[0-9]* ready=0 idle=1" <(tail -n 1 eight.out) ||
  { echo "FAIL: auto play"; tail -n 1 eight.out; cat sum.txt; exit 1; }
[ "$(grep -c ' swap ' eight.out)" -ge 1 ] || { echo "FAIL: no swap played"; exit 1; }
# A walker pulls the lever beside its start, the stone rolls to the edge,
# then she walks two cells.
cat > walk.txt <<'GRID'
? ? ? ?
? ? ? ?
? ? ? ?
? ? ? ?
way
way_start_top lever_right . .
way_top_bottom . . .
way_top_bottom . . .
. . . .
way_key_points
way_start . . .
. . . .
way_finish . . .
. . . .
items
. . . .
. . . .
. . . .
stone1_right . . .
GRID
"$tool" play walk.txt --steps 120 > walk.out
lever=$(sed -n 's/^step=\([0-9]*\) sound girl_lever$/\1/p' walk.out)
roll=$(sed -n 's/^step=\([0-9]*\) sound stone_roll$/\1/p' walk.out)
gos=($(sed -n 's/^step=\([0-9]*\) sound girl_go$/\1/p' walk.out))
[ "$((roll - lever))" -ge 28 ] && [ "$((roll - lever))" -le 32 ] || { echo "FAIL: stone_roll $roll after lever $lever"; exit 1; }
[ "${#gos[@]}" = 2 ] && [ "$((gos[1] - gos[0]))" -ge 15 ] && [ "$((gos[1] - gos[0]))" -le 16 ] ||
  { echo "FAIL: girl_go at ${gos[*]}"; exit 1; }
grep -q '^stone 0 cell=3,3 distance=3 finished=1$' walk.out || { echo "FAIL: stone"; cat walk.out; exit 1; }
grep -q '^walker 0 name=girl point=2/3$' walk.out || { echo "FAIL: walker"; cat walk.out; exit 1; }

# A relic piece on the last row leaves for the picture; a bonus flies to
# its slot.
printf '? ? ?\n? ? ?\nb0 @ ?\n' > pick.txt
"$tool" play pick.txt --steps 40 > pick.out
grep -q '^step=1 relic collected$' pick.out || { echo "FAIL: relic"; cat pick.out; exit 1; }
grep -q '^step=[0-9]* bonus 0 arrived$' pick.out || { echo "FAIL: bonus"; cat pick.out; exit 1; }

# The grid as a tile-map file: the map magic, one layer per block.
"$tool" map walk.txt walk.map
[ "$(head -c 3 walk.map)" = map ] || { echo "FAIL: map magic"; exit 1; }
for layer in background figures locks items way way_key_points; do
  grep -q "$layer" walk.map || { echo "FAIL: layer $layer"; exit 1; }
done
if "$tool" map walk.txt 2>/dev/null; then echo "FAIL: map without output"; exit 1; fi

# A one-column grid's layer block whose cells name the layer itself.
printf '?\n?\n?\nrelic_area\nrelic_area\n.\n.\nbonus_area\n.\nbonus_area\nbonus_area\n' > named.txt
"$tool" map named.txt named.map
# Each name twice: the layer's and a cell's sprite.
[ "$(grep -ao relic_area named.map | wc -l)" = 2 ] && [ "$(grep -ao bonus_area named.map | wc -l)" = 2 ] ||
  { echo "FAIL: named layer cells"; exit 1; }

# A board without the cells the fill needs, named as the user gave it, and a
# bad move are refused.
printf 'a\nb\n' > tiny.txt
if "$tool" play tiny.txt --figures 2 2>err.txt; then echo "FAIL: a board without a move filled"; exit 1; fi
[ "$(cat err.txt)" = "boardtool: cannot play 'tiny.txt': no fill without a ready match and with a move after 1000 passes" ] ||
  { echo "FAIL: a board without a move is not named as the file given"; cat err.txt; exit 1; }
set +e
"$tool" play column5.txt --move 0,0:X 2>/dev/null; [ $? = 2 ] || { echo "FAIL: bad move status"; exit 1; }
set -e

if [ -n "$pack" ]; then
  # A sub-level the level list lacks is named, with status 1.
  if "$tool" autoplay --pack "$pack" --level 9-1 >out.txt 2>err.txt; then echo "FAIL: 9-1 played"; exit 1; fi
  grep -q "boardtool: .*9-1" err.txt || { echo "FAIL: 9-1 not named"; cat err.txt; exit 1; }
  # Each game has its own generator: a sub-level's seed plays the same
  # game after every other sub-level as on its own.
  "$tool" autoplay --pack "$pack" --all --min-won 0 -v > all.txt
  grep '^level 7-2 seed=1 ' all.txt > after.txt
   "$tool" autoplay --pack "$pack" --level 7-2 --min-won 0 -v | grep '^level 7-2 seed=1 ' > alone.txt
  [ -s alone.txt ] && cmp -s after.txt alone.txt || { echo "FAIL: 7-2 seed 1 depends on the games before"; cat after.txt alone.txt; exit 1; }
fi
echo ok
