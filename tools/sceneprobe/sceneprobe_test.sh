#!/usr/bin/env bash
# sceneprobe prints the scene times and out-of-range values of its examples.
set -euo pipefail
probe=$1
failures=0
expect() {
    local expected=$1
    shift
    local actual
    actual=$("$probe" "$@")
    if [ "$actual" != "$expected" ]; then
        echo "sceneprobe $*: expected '$expected', got '$actual'" >&2
        failures=$((failures + 1))
    fi
}
expect 20 maptime 0 50 0 120
expect -10 maptime 0 50 0 -10
expect 30 maptime 0 50 1 120
expect 40 maptime 0 50 2 60
expect 10 maptime 0 50 2 110
expect 2147483387 maptime 0 50 1 5 unbounded
expect 15 maptime 10 10 0 5
expect 3 ort 2 6 1 7
expect 5 ort 2 6 1 1
expect 6 ort 2 6 1 6
expect 5 ort 2 6 3 7
expect 3 ort 2 6 3 11
expect 2 ort 2 6 0 1
expect 6 ort 2 6 0 9
expect none ort 2 6 5 1
# Within a tolerance: expect_near EXPECTED TOLERANCE args...
expect_near() {
    local expected=$1 tolerance=$2
    shift 2
    local actual
    actual=$("$probe" "$@")
    if ! awk -v a="$actual" -v e="$expected" -v t="$tolerance" 'BEGIN { d = a - e; if (d < 0) d = -d; exit !(d <= t) }'; then
        echo "sceneprobe $*: expected $expected within $tolerance, got '$actual'" >&2
        failures=$((failures + 1))
    fi
}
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
    status=0
    "$probe" $args >/dev/null 2>&1 || status=$?
    if [ "$status" != 2 ]; then
        echo "sceneprobe '$args' exited with $status, not 2" >&2
        failures=$((failures + 1))
    fi
done
# Scene files: the registration order, a demo that reads back and rewrites
# byte for byte, and damaged copies that fail with the reader's message.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
types=$("$probe" types)
if [ "$(printf '%s\n' "$types" | wc -l)" != 28 ] ||
    [ "$(printf '%s\n' "$types" | head -1)" != "Engine::Scene::IReflectionAnimObject	- constructors=0" ] ||
    [ "$(printf '%s\n' "$types" | tail -1)" != "Engine::Scene::CNoiseFloatControl	- constructors=1" ] ||
    [ "$(printf '%s\n' "$types" | grep -c abstract)" != 1 ] ||
    ! printf '%s\n' "$types" | grep -q "^Engine::Scene::CStdController	abstract constructors=0$"; then
    echo "sceneprobe types: unexpected list" >&2
    failures=$((failures + 1))
fi
"$probe" make-demo "$work/s.scn"
if [ "$(head -c 8 "$work/s.scn" | od -An -tx1 | tr -d ' \n')" != 5343454e05010000 ]; then
    echo "sceneprobe make-demo: wrong first bytes" >&2
    failures=$((failures + 1))
fi
dump=$("$probe" dump "$work/s.scn" 1)
if [ "$(printf '%s\n' "$dump" | wc -l)" != 5 ] ||
    ! printf '%s\n' "$dump" | grep -q '^Engine::Scene::CVector3Controller [0-9]* 5 0 5$' ||
    ! printf '%s\n' "$dump" | grep -q '^Engine::Scene::CBezierFloatCtrl [0-9]* 10$'; then
    echo "sceneprobe dump: unexpected '$dump'" >&2
    failures=$((failures + 1))
fi
"$probe" rewrite "$work/s.scn" "$work/t.scn"
if ! cmp -s "$work/s.scn" "$work/t.scn"; then
    echo "sceneprobe rewrite: not byte-identical" >&2
    failures=$((failures + 1))
fi
expect_error() {
    local file=$1 message=$2 status=0 output
    output=$("$probe" dump "$file" 0 2>&1) || status=$?
    if [ "$status" != 1 ] || [[ "$output" != *"$message"* ]]; then
        echo "sceneprobe dump $file: exit $status, '$output'" >&2
        failures=$((failures + 1))
    fi
}
{ printf 'X'; tail -c +2 "$work/s.scn"; } >"$work/id.scn"
expect_error "$work/id.scn" "Scene.h serialization error: File ID Wrong or Old File Version"
{ head -c 4 "$work/s.scn"; printf '\x00\x01'; tail -c +7 "$work/s.scn"; } >"$work/old.scn"
expect_error "$work/old.scn" "Scene.h serialization error: File ID Wrong or Old File Version"
sed 's/SBSC/XBSC/' "$work/s.scn" >"$work/sub.scn"
expect_error "$work/sub.scn" "SubScene serialization error"
head -c 500 "$work/s.scn" >"$work/cut.scn"
expect_error "$work/cut.scn" "Archive serialization error: Cannot read"
sed 's/CRGBAController/CRGBXController/' "$work/s.scn" >"$work/class.scn"
expect_error "$work/class.scn" "unknown class"
# The usage names every command.
usage=$("$probe" 2>&1 || true)
for command in maptime ort eval solve ease fall event snap types make-demo dump rewrite; do
    [[ "$usage" == *"sceneprobe $command"* ]] || {
        echo "sceneprobe usage lacks $command" >&2
        failures=$((failures + 1))
    }
done
# Sub-scenes inside themselves and members nested without end: refused
# with one line naming the file.
corpus=$(dirname "$0")/../../fuzz/corpus/scene
expect_error "$corpus/cycle_v259.scn" "$corpus/cycle_v259.scn: Scene serialization error: object"
expect_error "$corpus/cycle_old_member.scn" "is part of itself"
expect_error "$corpus/old_members_too_deep.scn" "nested too deeply"
# Damaged copies: status 1 and one line naming the file, or a clean read.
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
for damaged in "$work"/damaged*.scn; do
    status=0
    "$probe" dump "$damaged" 0 >/dev/null 2>"$work/err" || status=$?
    if [ "$status" != 0 ] &&
        { [ "$status" != 1 ] || [ "$(wc -l <"$work/err")" != 1 ] || ! grep -q "^sceneprobe: $damaged: ." "$work/err"; }; then
        echo "sceneprobe dump $damaged: status $status, '$(cat "$work/err")'" >&2
        failures=$((failures + 1))
    fi
done
exit $failures
