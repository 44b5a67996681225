#!/usr/bin/env bash
# sceneprobe prints the scene times and out-of-range values of its examples.
# The tables run in one process each (see batch_lib.sh).
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/../common/batch_lib.sh"
batch_init "$probe" "$work/1"
expect 20 maptime 0 50 0 120
expect -10 maptime 0 50 0 -10
expect 30 maptime 0 50 1 120
expect 40 maptime 0 50 2 60
expect 10 maptime 0 50 2 110
expect 2147483387 maptime 0 50 1 5 unbounded
expect 15 maptime 10 10 0 5
expect 10 maptime 10 60 3 110
expect 3 ort 2 6 1 7
expect 5 ort 2 6 1 1
expect 6 ort 2 6 1 6
expect 5 ort 2 6 3 7
expect 3 ort 2 6 3 11
expect 2 ort 2 6 0 1
expect 6 ort 2 6 0 9
expect none ort 2 6 5 1
expect "5 0 10" eval linear 0:0,2:10 1 -1 3
expect 15 eval linear 0:0,1:10 --ort 5 1.5
expect "0.75 0.25" eval linear 0:0,1:1 --ort 3 1.25 2.25
expect "1 2" eval step 0:1,1:2 0.5 1
expect true eval stepbool 0:0.3 0
expect "4 4" eval const 0:4 -100 1000
expect_near 5 0.0001 eval bezier 0:0,1:10 0.5
expect "0 0 0" eval noise - 0 1 2
expect_near 0.5 0.00001 solve 0.33333334 0.6666667 0.5
expect 0.125 ease 0.5 0.5 0.25
expect 0.4375 ease 0.8 0.6 0.5
expect "2 2" fall 0 8 4 1
expect 7 event 5 2 5.1
expect "0 1 1" snap 0.3 0.5 0.7
# Bad arguments: usage and exit 2.
for args in "" "maptime" "maptime 0 50 x 1" "maptime 0 50 0 1 bounded" "ort 2 6 1" "ort 2 6 1 7 8" "other" \
            "eval cubic - 1" "eval linear 0:0,x 1" "eval linear - --ort 1" "eval noise 0:1 1" "solve 1 2" \
            "fall 0 8 4" "snap" "snap a"; do
    # shellcheck disable=SC2086 # the words of the case
    expect_status 2 $args
done
# Scene files: the registration order, a demo that reads back and rewrites
# byte for byte, and damaged copies that fail with the reader's message.
batch_add types
types_case=$batch_last
batch_add make-demo "$work/s.scn"
demo_case=$batch_last
batch_check
types=$(batch_out $types_case)
if [ "$(printf '%s\n' "$types" | wc -l)" != 28 ] ||
    [ "$(printf '%s\n' "$types" | head -1)" != "Engine::Scene::IReflectionAnimObject	- constructors=0" ] ||
    [ "$(printf '%s\n' "$types" | tail -1)" != "Engine::Scene::CNoiseFloatControl	- constructors=1" ] ||
    [ "$(printf '%s\n' "$types" | grep -c abstract)" != 1 ] ||
    ! printf '%s\n' "$types" | grep -q "^Engine::Scene::CStdController	abstract constructors=0$"; then
    echo "sceneprobe types: unexpected list" >&2
    failures=$((failures + 1))
fi
[ "$(batch_status $demo_case)" = 0 ] || { echo "sceneprobe make-demo: status $(batch_status $demo_case)" >&2; exit 1; }
if [ "$(head -c 8 "$work/s.scn" | od -An -tx1 | tr -d ' \n')" != 5343454e05010000 ]; then
    echo "sceneprobe make-demo: wrong first bytes" >&2
    failures=$((failures + 1))
fi
{ printf 'X'; tail -c +2 "$work/s.scn"; } >"$work/id.scn"
{ head -c 4 "$work/s.scn"; printf '\x00\x01'; tail -c +7 "$work/s.scn"; } >"$work/old.scn"
sed 's/SBSC/XBSC/' "$work/s.scn" >"$work/sub.scn"
head -c 500 "$work/s.scn" >"$work/cut.scn"
sed 's/CRGBAController/CRGBXController/' "$work/s.scn" >"$work/class.scn"
batch_init "$probe" "$work/2"
batch_add dump "$work/s.scn" 1
dump_case=$batch_last
batch_add rewrite "$work/s.scn" "$work/t.scn"
rewrite_case=$batch_last
errors=(id "sceneprobe: cannot read '$work/id.scn': not a scene file, or one of an old version"
        old "sceneprobe: cannot read '$work/old.scn': not a scene file, or one of an old version"
        sub "sceneprobe: cannot read '$work/sub.scn': SubScene serialization error"
        cut "sceneprobe: cannot read '$work/cut.scn': cut short, or not a scene file"
        class "unknown class")
for ((i = 0; i < ${#errors[@]}; i += 2)); do
    batch_add dump "$work/${errors[i]}.scn" 0
done
batch_check
dump=$(batch_out $dump_case)
if [ "$(batch_status $dump_case)" != 0 ] || [ "$(printf '%s\n' "$dump" | wc -l)" != 5 ] ||
    ! printf '%s\n' "$dump" | grep -q '^Engine::Scene::CVector3Controller [0-9]* 5 0 5$' ||
    ! printf '%s\n' "$dump" | grep -q '^Engine::Scene::CBezierFloatCtrl [0-9]* 10$'; then
    echo "sceneprobe dump: unexpected '$dump'" >&2
    failures=$((failures + 1))
fi
if [ "$(batch_status $rewrite_case)" != 0 ] || ! cmp -s "$work/s.scn" "$work/t.scn"; then
    echo "sceneprobe rewrite: not byte-identical" >&2
    failures=$((failures + 1))
fi
# Damaged copies: status 1 and the reader's message.
for ((i = 0; i < ${#errors[@]}; i += 2)); do
    case=$((rewrite_case + 1 + i / 2))
    output="$(batch_out $case)$(batch_err $case)"
    if [ "$(batch_status $case)" != 1 ] || [[ "$output" != *"${errors[i + 1]}"* ]]; then
        echo "sceneprobe dump ${errors[i]}.scn: exit $(batch_status $case), '$output'" >&2
        failures=$((failures + 1))
    fi
done
# The usage names every command.
usage=$("$probe" 2>&1 || true)
for command in maptime ort eval solve ease fall event snap types make-demo dump rewrite; do
    [[ "$usage" == *"sceneprobe $command"* ]] || {
        echo "sceneprobe usage lacks $command" >&2
        failures=$((failures + 1))
    }
done
# Sub-scenes inside themselves and members nested without end: refused
# with one line naming the file. Damaged copies: status 1 and one line
# naming the file, or a clean read.
python3 - "$work/s.scn" "$work" <<'PY'
import random, sys
data = bytearray(open(sys.argv[1], 'rb').read())
rng = random.Random(57)
for n in range(12):
    copy = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        copy[rng.randrange(len(copy))] = rng.choice([0, 0xFF, 0x7F, 0x80, rng.randrange(256)])
    open('%s/damaged%02d.scn' % (sys.argv[2], n), 'wb').write(copy)
PY
# The reproducers run a process each: a refused read may leave the reader's
# state behind for the next file of the same process.
corpus=$(dirname "$0")/../../fuzz/corpus/scene
for case in "cycle_v259|$corpus/cycle_v259.scn': Scene serialization error: object" \
            "cycle_old_member|is part of itself" "old_members_too_deep|nested too deeply"; do
    status=0
    output=$("$probe" dump "$corpus/${case%%|*}.scn" 0 2>&1) || status=$?
    if [ "$status" != 1 ] || [[ "$output" != *"${case#*|}"* ]]; then
        echo "sceneprobe dump ${case%%|*}.scn: exit $status, '$output'" >&2
        failures=$((failures + 1))
    fi
done
batch_init "$probe" "$work/3"
first_damaged=$((batch_last + 1))
damaged=("$work"/damaged*.scn)
for file in "${damaged[@]}"; do
    batch_add dump "$file" 0
done
batch_check
for ((i = 0; i < ${#damaged[@]}; i++)); do
    case=$((first_damaged + i))
    status=$(batch_status $case)
    if [ "$status" != 0 ] && { [ "$status" != 1 ] || [ "$(batch_err $case | wc -l)" != 1 ] ||
        ! batch_err $case | grep -q "^sceneprobe: cannot read '${damaged[i]}': ."; }; then
        echo "sceneprobe dump ${damaged[i]}: status $status, '$(batch_err $case)'" >&2
        failures=$((failures + 1))
    fi
done
exit $failures
