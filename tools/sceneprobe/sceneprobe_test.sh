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
# Bad arguments: usage and exit 2.
for args in "" "maptime" "maptime 0 50 x 1" "maptime 0 50 0 1 bounded" "ort 2 6 1" "ort 2 6 1 7 8" "other"; do
    status=0
    "$probe" $args >/dev/null 2>&1 || status=$?
    if [ "$status" != 2 ]; then
        echo "sceneprobe '$args' exited with $status, not 2" >&2
        failures=$((failures + 1))
    fi
done
exit $failures
