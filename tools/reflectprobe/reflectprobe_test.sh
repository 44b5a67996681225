#!/usr/bin/env bash
# reflectprobe list shows the core registrations first, in their order, and
# the game's UI classes in the order of their table; CPuzzleList is never
# registered.
set -euo pipefail
probe=$1
core=$2
game_table=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$probe" list >"$out"
diff -u "$core" <(head -n "$(wc -l <"$core")" "$out")

# The game's classes as listed, in the order listed: each once and in the
# table's order.
listed=$(cut -f1 "$out" | grep -Fx -f "$game_table" || true)
diff -u <(grep -Fx -f <(printf '%s\n' "$listed") "$game_table") <(printf '%s\n' "$listed")
for name in CPuzzleDlg CPuzzleStatic CPuzzleEdit CPuzzleButton CPuzzleVolumeSlider CPuzzleScroll; do
    if ! grep -qx "$name" <<<"$listed"; then
        echo "reflectprobe list does not show $name" >&2
        exit 1
    fi
done
if cut -f1 "$out" | grep -qx CPuzzleList; then
    echo "reflectprobe list shows CPuzzleList" >&2
    exit 1
fi

# Anything but "list" is a usage error ("! cmd" would not stop set -e).
for args in "" "show" "list extra"; do
    if "$probe" $args 2>/dev/null; then
        echo "reflectprobe accepted '$args'" >&2
        exit 1
    fi
done
