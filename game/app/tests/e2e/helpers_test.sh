#!/usr/bin/env bash
# The display tests' own helpers (common.sh), on fixtures, with no display:
# the one polling loop (poll: wait_for, held, state) judged by the clock,
# the failure verbs, the figures a shot is judged by, and the two checks of
# a watched return, which fail when they have nothing to judge.
#   helpers_test.sh SCRATCH
set -uo pipefail
scratch=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
command -v convert > /dev/null || missing "the command convert (the package imagemagick)"
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
# bad WHAT: a case failed; the others still run. (Not fail_and_go_on:
# the verbs are among what is tested here.)
failures=0
bad() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# case_runs NAME WANT PATTERN BODY: BODY (shell code) run in a subshell of
# its own ends with status WANT (0, or 1: failed) and prints a line
# matching PATTERN (a glob; "" for any); $out and $took_ms are what it
# printed and how long it took.
case_runs() {
  local name=$1 want=$2 pattern=$3 body=$4 status from to
  clock_us from
  out=$(eval "$body" 2>&1)
  status=$?
  clock_us to
  took_ms=$(((to - from) / 1000))
  [ "$status" = "$want" ] || { bad "$name: status $status, not $want: $out"; return 1; }
  [ -z "$pattern" ] || [[ $out == $pattern ]] || { bad "$name: printed \"$out\", not $pattern"; return 1; }
  echo "$name: status $status in $took_ms ms"
}

# --- poll: wait_for, held, state ---------------------------------------
# looks_file counts the looks and their times; a look's command:
# look_at OUTCOMES... reads the next outcome (1 right, 0 wrong; the last
# repeats), after LOOK_COST seconds.
looks="$scratch/looks"
look_at() {
  local n outcomes=("$@") stamp
  [ -z "${LOOK_COST:-}" ] || sleep "$LOOK_COST"
  n=$(wc -l < "$looks")
  clock_us stamp
  echo "$stamp" >> "$looks"
  [ "$n" -lt ${#outcomes[@]} ] || n=$((${#outcomes[@]} - 1))
  seen="look $((n + 1))"
  [ "${outcomes[n]}" = 1 ]
}
looks_taken() { wc -l < "$looks"; }
# held_span_ms: from the first look to the last, in milliseconds.
held_span_ms() { awk 'NR == 1 { first = $1 } END { printf "%d", ($1 - first) / 1000 }' "$looks"; }
: > "$looks"
case_runs "wait_for: the third look right" 0 "" 'wait_for 5 "no state" look_at 0 0 1' &&
  [ "$(looks_taken)" = 3 ] || bad "wait_for looked $(looks_taken) times, not 3"
: > "$looks"
case_runs "wait_for: never right" 1 "FAIL: no state (within 1 s): look *" 'wait_for 1 "no state" look_at 0' &&
  { [ "$took_ms" -ge 1000 ] && [ "$took_ms" -lt 3000 ]; } || bad "wait_for gave up after $took_ms ms, not after 1 s"
# The bound is the clock's: looks of half a second each, a bound of 1 s,
# end it after two or three looks (not after ten looks' worth of time).
: > "$looks"
LOOK_COST=0.5 case_runs "wait_for: slow looks, bound by the clock" 1 "FAIL: no state (within 1 s)*" \
  'wait_for 1 "no state" look_at 0' &&
  [ "$took_ms" -lt 2500 ] || bad "slow looks: the bound of 1 s ended the wait after $took_ms ms"
# held: right from the first look, held for a second by the clock, with at
# least two looks, the last a second or more after the first.
: > "$looks"
case_runs "held: right at every look" 0 "" 'held 5 "not held" look_at 1' && {
  [ "$(looks_taken)" -ge 2 ] && [ "$(held_span_ms)" -ge 1000 ] ||
    bad "held passed after $(looks_taken) looks over $(held_span_ms) ms (at least 2 looks over 1000 ms)"
}
# A busy machine's looks: 0.7 s each, a bound of 2 s. Ten good looks in a
# row would take 7 s; a second by the clock takes two or three looks.
: > "$looks"
LOOK_COST=0.7 case_runs "held: slow looks, held by the clock" 0 "" 'held 2 "not held" look_at 1' && {
  [ "$(looks_taken)" -ge 2 ] && [ "$(looks_taken)" -le 4 ] && [ "$(held_span_ms)" -ge 1000 ] ||
    bad "held on slow looks passed after $(looks_taken) looks over $(held_span_ms) ms"
}
# A wrong look starts the second again: right, wrong, then right: the
# passing second begins at the fourth look.
: > "$looks"
case_runs "held: a wrong look between" 0 "" 'held 5 "not held" look_at 1 1 0 1' &&
  awk 'NR == 4 { from = $1 } END { exit !(($1 - from) >= 1000000) }' "$looks" ||
  bad "held passed less than a second after the wrong look ($(looks_taken) looks)"
: > "$looks"
case_runs "held: never held a second" 1 "FAIL: not held (held for a second within 1 s): look *" \
  'held 1 "not held" look_at 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0'
# A game ($pid) that ended fails the wait at once, whatever the bound.
sh -c 'exit 3' &
ended_pid=$!
wait "$ended_pid"
: > "$looks"
case_runs "wait_for: the game ended" 1 "FAIL: no state: the game ended (last seen: look 1)*" \
  'pid=$ended_pid; wait_for 60 "no state" look_at 0' &&
  [ "$took_ms" -lt 5000 ] || bad "the ended game failed the wait after $took_ms ms"
# state N: step N's line, once written.
mkdir -p "$scratch/game"
printf 'SOUND x\nSTATE frame=1 menu=idle\nlog\nSTATE frame=2 dialog=COptionsDlg\n' > "$scratch/game/stdout.txt"
case_runs "state: step 2 written" 0 "STATE frame=2 dialog=COptionsDlg" 'work=$scratch/game; state 2'
case_runs "state: step 3 never written" 1 "FAIL: no options (within 1 s): step 3 not written (the game wrote 2)*" \
  'work=$scratch/game; state 3 1 "no options"'

# --- the failure verbs ---------------------------------------------------
case_runs "fail_and_end ends the script" 1 "FAIL: first" 'fail_and_end first; echo "went on"'
case_runs "fail_and_go_on goes on, then the script fails" 1 \
  $'FAIL: one\nwent on\nFAIL: two\nFAIL: the cell: 2 failures (above)' \
  'fail_and_go_on one; echo "went on"; fail_and_go_on two; end_if_failed_on_the_way "the cell"; echo passed'
case_runs "end_if_failed_on_the_way with none" 0 "passed" 'end_if_failed_on_the_way "the cell"; echo passed'

# --- the figures of a shot: one program, the same as lit_pixels' and differs'
# A 1024x768 picture, a black bar 4 pixels wide on its left, a white block;
# and the same with the block moved.
convert -size 1024x768 xc:gray50 -fill white -draw 'rectangle 100,100 399,299' -fill black \
  -draw 'rectangle 0,0 3,767' "$scratch/picture.png"
convert -size 1024x768 xc:gray50 -fill white -draw 'rectangle 500,400 799,599' -fill black \
  -draw 'rectangle 0,0 3,767' "$scratch/other.png"
for region in 1024x768+0+0 800x600+112+84; do
  picture_figures "$scratch/other.png" "$scratch/other.png" "$region" "$scratch/picture.png" ||
    { bad "picture_figures gave no figures for $region"; continue; }
  convert "$scratch/picture.png" -crop "$region" +repage "$scratch/reference-part.png"
  convert "$scratch/other.png" -crop "$region" +repage "$scratch/other-part.png"
  rm -f "$scratch/reference-part-small.ppm"
  picture_figures "$scratch/other.png" "$scratch/other.png" "$region" "$scratch/reference-part.png" || bad "no figures"
  want=()
  for strip in "${EDGE_STRIPS[@]}"; do want+=("$(lit_pixels "$scratch/other-part.png" "$strip")"); done
  want_differs=$(differs "$scratch/reference-part.png" "$scratch/other-part.png")
  [ "${EDGES[*]} $DIFFERS" = "${want[*]} $want_differs" ] ||
    bad "picture_figures of $region: edges ${EDGES[*]}, $DIFFERS% differing; lit_pixels and differs: ${want[*]}, $want_differs%"
  echo "picture_figures of $region: edges ${EDGES[*]} lit, $DIFFERS% differing, as lit_pixels and differs"
done
display_size_of=${DISPLAY:-} screen_w=1024 screen_h=768
case_runs "whole_in: a bar on the left" 1 "" 'whole_in 20 "$scratch/picture.png" "$scratch/picture.png" || exit 1' &&
  [[ $(whole_in 20 "$scratch/picture.png" "$scratch/picture.png"; echo "$seen") == *"0% of the edge 8x768+0+0 lit"* ]] ||
  bad "whole_in did not name the left edge: $seen"
convert -size 1024x768 xc:gray50 -fill white -draw 'rectangle 100,100 399,299' "$scratch/whole.png"
case_runs "whole_in: the picture whole" 0 "" 'whole_in 10 "$scratch/whole.png" "$scratch/whole.png"'

# --- a watched return's checks: nothing to judge fails them -------------
# every_shot_whole_or_black: the return's shots in $return_shots, judged
# against $work/start-small.ppm.
work="$scratch/cell"
mkdir -p "$work"
convert "$scratch/whole.png" -sample 25% "$work/start-small.ppm"
return_loops=() returned_at=1000000
shots_case() { # NAME WANT PATTERN SHOT...: the shots of a return, then the check
  local name=$1 want=$2 pattern=$3 shot n=0
  shift 3
  return_shots="$scratch/shots"
  rm -rf "$return_shots"
  mkdir -p "$return_shots"
  for shot in "$@"; do
    n=$((n + 1))
    convert "$shot" "$return_shots/$((returned_at + n * 100000))_$((returned_at + n * 100000 + 50000)).miff"
  done
  case_runs "every_shot_whole_or_black: $name" "$want" "$pattern" \
    'every_shot_whole_or_black "the return"; end_if_failed_on_the_way "the cell"'
}
convert -size 1024x768 xc:black "$scratch/black.png"
shots_case "no shot" 1 "FAIL: the return: no shot of the return, nothing to judge*"
shots_case "black, then the picture" 0 "the return: 2 shots from the first moment, each the game's picture or black" \
  "$scratch/black.png" "$scratch/whole.png"
convert -size 1024x768 xc:black -fill white -draw 'rectangle 512,0 1023,767' "$scratch/half-other.png"
shots_case "another program's half" 1 "FAIL: the return: a shot begun 0.20 s after the return shows something else*" \
  "$scratch/whole.png" "$scratch/half-other.png"
# window_watched: the looks in $work/return-window.txt.
watched_case() { # NAME WANT PATTERN LOOKS: the watch's lines (TIME MAP X,Y WxH)
  watching="$scratch/watching" watcher=
  printf '%s' "$4" > "$work/return-window.txt"
  case_runs "window_watched: $1" "$2" "$3" \
    'watched_from=1000000; window_watched "the return"; end_if_failed_on_the_way "the cell"'
}
watched_case "no look" 1 "FAIL: the return: no look saw the game's window shown, nothing to judge*" ""
watched_case "never shown" 1 "FAIL: the return: no look saw the game's window shown*" \
  $'1100000 IsUnMapped 0,0 1024x768\n1200000 none\n'
watched_case "shown over the display" 0 "the return: the window covered the display whenever shown (2 of 3 looks*" \
  $'1100000 IsUnMapped 0,0 1024x768\n1200000 IsViewable 0,0 1024x768\n1300000 IsViewable 0,0 1024x768\n'
watched_case "shown in a tile" 1 "FAIL: the return: 0.30 s after the return the game's window was shown at 514,18 508x748*" \
  $'1200000 IsViewable 0,0 1024x768\n1300000 IsViewable 514,18 508x748\n'

[ "$failures" = 0 ] || { echo "FAIL: $failures of the helpers' cases failed (above)"; exit 1; }
echo "the display tests' helpers: every case passed"
