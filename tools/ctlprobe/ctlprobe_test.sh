#!/usr/bin/env bash
# ctlprobe prints the quads of the standard drawing and refuses bad arguments.
# The table runs in one process (see batch_lib.sh).
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/../common/batch_lib.sh"
batch_init "$probe" "$work"
raised='10 10 40 1 ffc8d0d4
10 10 1 20 ffc8d0d4
9 29 40 1 ff404040
49 10 1 20 ff404040
11 11 38 1 ffffffff
11 11 1 18 ffffffff
10 28 38 1 ff808080
48 11 1 18 ff808080'
expect "$raised" edge 5 15 10 10 50 30
expect "$(head -n 4 <<<"$raised")" edge 1 15 10 10 50 30
expect "$raised" edge 0x5 0xF 0xa 10 0x32 30
expect '10 10 40 1 ff808080
10 10 1 20 ff808080
9 29 40 1 ffffffff
49 10 1 20 ffffffff
11 11 38 1 ff404040
11 11 1 18 ff404040
10 28 38 1 ffc8d0d4
48 11 1 18 ffc8d0d4
12 12 36 16 ffc8d0d4' edge 10 0x80F 10 10 50 30
expect '' edge 0 15 10 10 50 30
# The base frame's hit codes: a thickframe window's last row and column are
# frame, its caption and caption buttons answer their own codes.
expect 1 hit 0x40000 100 50 50 48
expect 18 hit 0x40000 100 50 50 49
expect 20 hit 0x40000 100 50 99 49
expect 16 hit 0x40000 100 50 0 0
expect 14 hit 0x40000 100 50 99 25
expect 13 hit 0x40000 100 50 0 25
expect 2 hit 0x240000 100 50 50 10
expect 1 hit 0 100 50 0 0
expect 3 hit 0x100000 100 50 90 5
expect 4 hit 0x100000 100 50 70 5
expect 5 hit 0x100000 100 50 55 5
# The edit's keys, selection, length limit and clipboard.
expect $'text=abcd caret=1 sel=1,4\nclip=' edit abcd shift+left shift+left shift+left
expect $'text=abcd caret=2 sel=2,4\nclip=' edit abcd shift+left shift+left shift+left shift+right
expect $'text=ad caret=1 sel=-\nclip=bc' edit abcd home right shift+right shift+right cut
expect $'text=xy caret=2 sel=-\nclip=x\ty' edit "" --clip $'x\ty' paste
expect $'text=abcd caret=4 sel=-\nclip=' edit abcd --max 4 char:z
expect $'text=abcd caret=4 sel=-\nclip=xy' edit abcd --max 4 --clip xy paste
expect $'text=ab caret=2 sel=-\nclip=' edit abc bs
expect $'text=abxc caret=3 sel=-\nclip=' edit abc left char:x
expect $'text=bc caret=0 sel=-\nclip=' edit abc home del
expect $'text=abc caret=3 sel=1,3\nclip=bc' edit abc home right shift+right shift+right copy
# Replacing a selection in a full field: the paste counts the text left.
expect $'text=aZZ caret=3 sel=-\nclip=ZZ' edit abc --max 3 --clip ZZ shift+left shift+left paste
# The slider's position and thumb offset; an empty range rests at 0.
expect 100 slider 0 100 200 pos 50
expect 99 slider 0 100 200 offset 199
expect 10 slider 10 20 200 offset 0
expect 20 slider 10 20 200 offset 200
expect 0 slider 5 5 200 pos 7
expect 10 slider 10 20 0 offset 5
# The progress bar's filled width and the screen fade's steps.
expect 60 progress 0 100 30 200
expect 200 progress 5 5 3 200
expect 0 progress 0 100 30 0
# A hex word may use all 32 bits: 0xFFFFFFFF is -1.
expect 5 progress 0xFFFFFFFF 1 0 10
expect 5 progress -1 +0x1 0 0xa
expect 'steps 5 events 1 amount 1' fade 0.5 0.125
expect 'steps 2 events 1 amount 1' fade 0.5 0.3
# A dialog built from a written layer, driven by keys through the manager.
expect 'created Probe::CProbeDialog id=0
created Engine::Controls::CStatic id=1
created Engine::Controls::CEdit id=2
created Engine::Controls::CButton id=3
created Engine::Controls::CButton id=100
created Engine::Controls::CButton id=101
created Engine::Controls::CButton id=102
focus id=2
command id=3
focus id=3
focus id=100
focus id=3' dialog
# The registrations in order with their default styles.
batch_add types
types_case=$batch_last
# A list's scroll range: rows that end exactly at the bottom do not count as fitting.
expect '0 6' list 10 20 100
expect hidden list 3 20 100
expect '0 1' list 5 20 100
expect hidden list 0 20 100
# A menu's columns: the item that passes 592 pixels ends the first column
# and is left out of the box height.
expect 'columns 2 first 25 box 584' menu 30 24
expect 'columns 1 first 10 box 248' menu 10 24
expect 'columns 1 first 0 box 0' menu 0 24
# Bad arguments: usage and exit 2.
for args in "" "edge" "edge 5 15 10 10 50" "edge 5 15 10 10 50 30 1" "edge x 15 10 10 50 30" \
            "edge 5 0x 10 10 50 30" "edge 5 15 10 10 50 99999999999" "edge 5 15 010x 10 50 30" "other" \
            "hit 0x40000 100 50 50" "hit 0x40000 -1 50 0 0" "types extra" "edit" "edit abc jump" \
            "edit abc char:xy" "edit abc --max x" "slider 0 100 200 pos" "slider 0 100 200 at 5" \
            "slider 0 100 -1 pos 5" "progress 0 100 30" "fade 0.5" "fade 0 0.1" "fade 0.5 x" "dialog extra" \
            "list 10 20" "list -1 20 100" "list 10 20 100 1" "menu 30" "menu 30 -24" "edge 5 0x0xF 10 10 50 30" \
            "progress 0 4294967295 30 200" "progress 0 100 0X0x1e 200" "edit abc --max 0x0x4" "fade 0.5 0x0x1"; do
    # shellcheck disable=SC2086 # the words of the case
    expect_status 2 $args
done
# A row or item of no height, or one too high for a list of the most rows
# to measure: refused by name.
refusals=()
for case in "list 10 0 100|0" "menu 30 0|0" "list 3 2147483647 100|2147483647" "menu 30 10001|10001"; do
    # shellcheck disable=SC2086 # the words of the case
    batch_add ${case%%|*}
    refusals+=("$batch_last|ctlprobe: '${case#*|}' is out of range (1 to 10000)|${case%%|*}")
done
batch_check
for refusal in "${refusals[@]}"; do
    IFS='|' read -r n line args <<<"$refusal"
    if [ "$(batch_status "$n")" != 2 ] || [ "$(batch_err "$n" | head -n 1)" != "$line" ]; then
        echo "ctlprobe $args: status $(batch_status "$n"), expected 2 and first '$line', got:" >&2
        batch_err "$n" >&2
        failures=$((failures + 1))
    fi
done
types=$(batch_out "$types_case")
[ "$(batch_status "$types_case")" = 0 ] || { echo "ctlprobe types: status $(batch_status "$types_case")" >&2; failures=$((failures + 1)); }
expect_line() {
    if ! grep -qxF "$1" <<<"$types"; then
        echo "ctlprobe types: no line '$1'" >&2
        failures=$((failures + 1))
    fi
}
expect_line $'Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags\tstyle=-\tconstructors=1'
expect_line $'Engine::Controls::CBaseControl\tstyle=-\tconstructors=0'
expect_line $'Engine::Controls::CDialog\tstyle=0x00000000\tconstructors=1'
expect_line $'Engine::Controls::CEditBase\tstyle=-\tconstructors=0'
expect_line $'Engine::Controls::CEdit\tstyle=0x68000000\tconstructors=1'
expect_line $'Engine::Controls::CList\tstyle=0x68000000\tconstructors=1'
expect_line $'Engine::Controls::CComboBox\tstyle=0x68000000\tconstructors=1'
expect_line $'Engine::Controls::CMenu\tstyle=0x68000000\tconstructors=1'
expect_line $'Engine::Controls::CStatic\tstyle=0x60000000\tconstructors=1'
expect_line $'Engine::Controls::CSlider\tstyle=0x68000000\tconstructors=1'
expect_line $'Engine::Controls::CProgressBar\tstyle=0x60000000\tconstructors=1'
expect_line $'Engine::Controls::CButton\tstyle=0x68000008\tconstructors=1'
expect_line $'Engine::Controls::CScreenFadeControl\tstyle=0x21000000\tconstructors=1'
# All fourteen names in the table's order.
order=(CControlsDrawing::CFrameControlDrawingFlags CBaseControl CDialog CEditBase CEdit CList CComboBox CMenu CStatic
    CSlider CProgressBar CButton CScreenFadeControl CDesktop)
expected_order=""
for name in "${order[@]}"; do
    expected_order+="Engine::Controls::$name"$'\n'
done
if [ "$(cut -f 1 <<<"$types")" != "${expected_order%$'\n'}" ] ||
    [ "$(head -n 1 <<<"$types" | cut -f 1)" != "Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags" ] ||
    [ "$(tail -n 1 <<<"$types")" != $'Engine::Controls::CDesktop\tstyle=0x00000000\tconstructors=1' ]; then
    echo "ctlprobe types: wrong order:" >&2
    echo "$types" >&2
    failures=$((failures + 1))
fi
exit $((failures > 0))
