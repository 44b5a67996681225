#!/usr/bin/env bash
# reflectprobe list shows exactly the core registrations, in their order.
set -euo pipefail
probe=$1
expected=$2
diff -u "$expected" <("$probe" list)
# Anything but "list" is a usage error ("! cmd" would not stop set -e).
for args in "" "show" "list extra"; do
    if "$probe" $args 2>/dev/null; then
        echo "reflectprobe accepted '$args'" >&2
        exit 1
    fi
done
