#!/usr/bin/env bash
# placetool: registrations, parsing, the model demo, and the demo file made,
# dumped, rewritten byte for byte and refused when damaged.
set -euo pipefail
tool=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "placetool: $*" >&2
    failures=$((failures + 1))
}
expect() {
    local expected=$1
    shift
    local actual
    actual=$("$tool" "$@") || fail "$* ended with status $?"
    [ "$actual" = "$expected" ] || fail "$*: expected '$expected', got '$actual'"
}
# Refused with status 1 and a message naming the reason.
expect_refused() {
    local message=$1
    shift
    local status=0
    "$tool" "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "$*: status $status, expected 1"
    grep -qF -- "$message" "$work/err" || fail "$*: stderr '$(cat "$work/err")' lacks '$message'"
}

types=$("$tool" types)
printf '%s\n' "$types" | grep -qx "PlaceSDK::CPlaceEnum	comparator calculator formatter parser constructors=1" ||
    fail "types: no enumeration line in '$types'"
printf '%s\n' "$types" | grep -qx "PlaceSDK::CPlaceFlags	comparator calculator formatter parser constructors=1" ||
    fail "types: no flags line in '$types'"

# The group's registrations, each part in its order; abstract only on the
# two modifier bases.
expected_types="PlaceSDK::CPlaceEnum PlaceSDK::CPlaceFlags PlaceSDK::CPlaceBaseModifier PlaceSDK::CPlaceBaseMeshModifier
PlaceSDK::CPlaceMeshMorphModifier PlaceSDK::CPlaceMeshHotelFlagModifier PlaceSDK::CPlaceEditableMeshModifier
CAniMeshBaseModifier CAniMeshMorphModifierTarget CAniMeshMorphModifier CAniMeshEditableMeshModifier
CAniMeshHotelFlagModifier CAniMeshModifierList CAniPlaceBaseObject CAniPlaceObject CAniGroupObject CAniSplineObject
CAniPointObject CAniMeshObject CAniCameraObject CAniSpriteObject CAniLumoObject"
[ "$(printf '%s\n' "$types" | cut -f1 | tr '\n' ' ')" = "$(echo $expected_types) " ] ||
    fail "types: names or order differ: $(printf '%s\n' "$types" | cut -f1 | tr '\n' ' ')"
[ "$(printf '%s\n' "$types" | grep -c ' abstract$')" = 2 ] || fail "types: abstract is not on exactly two"
printf '%s\n' "$types" | grep -qx "PlaceSDK::CPlaceBaseMeshModifier	- - - - constructors=0 abstract" ||
    fail "types: the mesh modifier base is not abstract"
printf '%s\n' "$types" | grep -qx "CAniSpriteObject	- - - - constructors=1" || fail "types: no sprite counterpart"

expect "Angle Position Position3D Rotation3D Zoom Zoom3D Size Color Hide Frame SpriteOffset SpriteTile Opacity FlipX FlipY" \
    props CAniSpriteObject
expect "Sprite FixTop FixLeft FixRight FixBottom Speed WaveAmp XAngle YAngle WaveDir Segments Size Start" \
    props PlaceSDK::CPlaceMeshHotelFlagModifier
expect_refused "no registered class" props CAniNothing

expect 12 parse enum " 12 "
expect 12 parse flags " 12 "
expect -3 parse enum "-3"
for refused in "flags -3" "enum 12a" "enum 99999999999"; do
    expect_refused "not a valid" parse $refused
done
expect_refused "not a valid" parse enum ""

expect "order: A G G1 G2 G2a B C
users: (Layer: 'L', Object: 'A') (Layer: 'L', Object: 'G2a')
G: 1 child
C layers: N
order: C G1" model-demo

"$tool" make "$work/demo.place"
expect "place version 4135
layer main objects=8
  1 walker
  3 blank
  2 path
  4 group
    5 pin
    4 inner
  7 camera
  6 sparks
  8 flag
  8 morph
layer top_menu objects=2
  1 bonus1
  1 tool
effects files=1 emitters=1
strings 2
scene subscenes=1" dump "$work/demo.place"
"$tool" rewrite "$work/demo.place" "$work/again.place"
cmp -s "$work/demo.place" "$work/again.place" || fail "rewrite is not byte-identical"

# The animated walker and the meshes, after the whole file is read.
expect "10 20" get "$work/demo.place" main walker Position
expect "20 30" get "$work/demo.place" main walker Position 1
expect "100 49.803925 0 100" get "$work/demo.place" main walker Color
expect_refused "no property" get "$work/demo.place" main walker Nothing
expect_refused "no object" get "$work/demo.place" main nobody Position
expect_refused "no animated counterpart" get "$work/demo.place" main blank Position
for t in 0 2.5; do
    flag=$("$tool" mesh "$work/demo.place" main flag "$t")
    [ "$(printf '%s\n' "$flag" | sed -n '1p;2p;3p;6p;7p' | tr '\n' '|')" = "vertices 4 indices 6|v 0 0 0|v 1 0.5 0|t 0 3 2|t 0 1 3|" ] ||
        fail "mesh flag at $t: '$flag'"
done
expect "vertices 3 indices 3
v 3 3 0
v 7 3 0
v 3 7 0
t 0 1 2" mesh "$work/demo.place" main morph 0
expect_refused "not a mesh object" mesh "$work/demo.place" main walker 0

# Damaged copies: a newer format, one byte too many, a cut file.
python3 - "$work/demo.place" "$work" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
out = sys.argv[2]
open(out + '/newer.place', 'wb').write(data[:4] + struct.pack('<i', 4136) + data[8:])
open(out + '/trailing.place', 'wb').write(data + b'\0')
open(out + '/cut.place', 'wb').write(data[:len(data) // 2])
PY
expect_refused "PlaceSDK is outdated" dump "$work/newer.place"
expect_refused "Invalid or corrupted .place file" dump "$work/trailing.place"
expect_refused "Archive serialization error: Cannot read" dump "$work/cut.place"
expect_refused "No such file" dump "$work/missing.place"

status=0
"$tool" >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "no arguments: status $status, expected 2"

# A flag set using bit 31 prints as the parser reads it back.
expect 2147483648 parse flags 2147483648
expect 4294967295 parse flags 4294967295

# One error, one line.
"$tool" mesh "$work/demo.place" main nobody 0 >/dev/null 2>"$work/err" || true
[ "$(wc -l <"$work/err")" = 1 ] || fail "mesh of a missing object: '$(cat "$work/err")'"

# Damaged copies of every kind: each refusal is status 1 and one line that
# names the file and a reason; none aborts.
python3 - "$work/demo.place" "$work" <<'PY'
import random, sys
data = bytearray(open(sys.argv[1], 'rb').read())
rng = random.Random(57)
for n in range(12):
    copy = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        at = rng.randrange(len(copy))
        copy[at] = rng.choice([0, 0xFF, 0x7F, 0x80, rng.randrange(256)])
    if n % 4 == 0:
        copy = copy[:rng.randrange(len(copy))]
    open('%s/damaged%02d.place' % (sys.argv[2], n), 'wb').write(copy)
PY
for damaged in "$work"/damaged*.place; do
    status=0
    "$tool" dump "$damaged" >/dev/null 2>"$work/err" || status=$?
    [ "$status" = 0 ] && continue
    [ "$status" = 1 ] || fail "dump $damaged: status $status"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -qE "^placetool: $damaged: .+" "$work/err" ||
        fail "dump $damaged: '$(cat "$work/err")'"
done

# Scene parts that would put a sub-scene inside itself, behind a good
# document part: refused, not a crash.
corpus=$(dirname "$0")/../../fuzz/corpus/place
for reproducer in cycle_v259 cycle_old_member old_members_too_deep; do
    expect_refused "$corpus/$reproducer.place: Scene serialization error" dump "$corpus/$reproducer.place"
done

exit $((failures > 0))
