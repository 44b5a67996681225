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
# The tables run in one process each (see batch_lib.sh).
source "$(dirname "${BASH_SOURCE[0]}")/../common/batch_lib.sh"
batch_init "$tool" "$work/1"

batch_add types
types_case=$batch_last
expect "Angle Position Position3D Rotation3D Zoom Zoom3D Size Color Hide Frame SpriteOffset SpriteTile Opacity FlipX FlipY" \
    props CAniSpriteObject
expect "Sprite FixTop FixLeft FixRight FixBottom Speed WaveAmp XAngle YAngle WaveDir Segments Size Start" \
    props PlaceSDK::CPlaceMeshHotelFlagModifier
expect_refused "no registered class" props CAniNothing

expect 12 parse enum " 12 "
expect 12 parse flags " 12 "
expect -3 parse enum "-3"
for refused in "flags -3" "enum 12a" "enum 99999999999"; do
    # shellcheck disable=SC2086 # the words of the case
    expect_refused "not a valid" parse $refused
done
expect_refused "not a valid" parse enum ""

expect "order: A G G1 G2 G2a B C
users: (Layer: 'L', Object: 'A') (Layer: 'L', Object: 'G2a')
G: 1 child
C layers: N
order: C G1" model-demo

expect_status 0 make "$work/demo.place"
# No command: usage and status 2.
expect_status 2
batch_check
types=$(batch_out $types_case)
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

# Damaged copies: a newer format, one byte too many, a cut file.
{ head -c 4 "$work/demo.place"; printf '\x28\x10\x00\x00'; tail -c +9 "$work/demo.place"; } > "$work/newer.place"
{ cat "$work/demo.place"; printf '\0'; } > "$work/trailing.place"
head -c $(($(stat -c %s "$work/demo.place") / 2)) "$work/demo.place" > "$work/cut.place"

batch_init "$tool" "$work/2"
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
expect_status 0 rewrite "$work/demo.place" "$work/again.place"

# The animated walker and the meshes, after the whole file is read.
expect "10 20" get "$work/demo.place" main walker Position
expect "20 30" get "$work/demo.place" main walker Position 1
expect "100 49.803925 0 100" get "$work/demo.place" main walker Color
expect_refused "no property" get "$work/demo.place" main walker Nothing
expect_refused "no object" get "$work/demo.place" main nobody Position
expect_refused "no animated counterpart" get "$work/demo.place" main blank Position
batch_add mesh "$work/demo.place" main flag 0
flag_case=$batch_last
batch_add mesh "$work/demo.place" main flag 2.5
expect "vertices 3 indices 3
v 3 3 0
v 7 3 0
v 3 7 0
t 0 1 2" mesh "$work/demo.place" main morph 0
expect_refused "not a mesh object" mesh "$work/demo.place" main walker 0

expect_refused "PlaceSDK is outdated" dump "$work/newer.place"
expect_refused "Invalid or corrupted .place file" dump "$work/trailing.place"
expect_refused "placetool: cannot read '$work/cut.place': cut short, or not a scene document" dump "$work/cut.place"
expect_refused "No such file" dump "$work/missing.place"
batch_check

cmp -s "$work/demo.place" "$work/again.place" || fail "rewrite is not byte-identical"
for case in $flag_case $((flag_case + 1)); do
    flag=$(batch_out $case)
    [ "$(printf '%s\n' "$flag" | sed -n '1p;2p;3p;6p;7p' | tr '\n' '|')" = "vertices 4 indices 6|v 0 0 0|v 1 0.5 0|t 0 3 2|t 0 1 3|" ] ||
        fail "mesh flag ($(batch_status $case)): '$flag'"
done

# A flag set using bit 31 prints as the parser reads it back; one error is
# one line; damaged copies of every kind: each refusal is status 1 and one
# line that names the file and a reason, none aborts; scene parts that would
# put a sub-scene inside itself, behind a good document part: refused, not a
# crash.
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
batch_init "$tool" "$work/2"
expect 2147483648 parse flags 2147483648
expect 4294967295 parse flags 4294967295
batch_add mesh "$work/demo.place" main nobody 0
missing_case=$batch_last
first_damaged=$((batch_last + 1))
damaged=("$work"/damaged*.place)
for file in "${damaged[@]}"; do
    batch_add dump "$file"
done
batch_check
[ "$(batch_status $missing_case)" = 1 ] && [ "$(batch_err $missing_case | wc -l)" = 1 ] ||
    fail "mesh of a missing object: '$(batch_err $missing_case)'"
for ((i = 0; i < ${#damaged[@]}; i++)); do
    case=$((first_damaged + i))
    status=$(batch_status $case)
    [ "$status" = 0 ] && continue
    [ "$status" = 1 ] || fail "dump ${damaged[i]}: status $status"
    [ "$(batch_err $case | wc -l)" = 1 ] && batch_err $case | grep -qE "^placetool: cannot read '${damaged[i]}': .+" ||
        fail "dump ${damaged[i]}: '$(batch_err $case)'"
done
# The reproducers run a process each: a refused read may leave the reader's
# state behind for the next file of the same process.
corpus=$(dirname "$0")/../../fuzz/corpus/place
for reproducer in cycle_v259 cycle_old_member old_members_too_deep; do
    status=0
    "$tool" dump "$corpus/$reproducer.place" >/dev/null 2>"$work/err" || status=$?
    [ "$status" = 1 ] && grep -qF "$corpus/$reproducer.place': Scene serialization error" "$work/err" ||
        fail "dump $reproducer.place: status $status, '$(cat "$work/err")'"
done

exit $((failures > 0))
