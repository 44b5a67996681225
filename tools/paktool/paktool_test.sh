#!/usr/bin/env bash
# Round trip through paktool: create, cat, list, extract, and refusal of
# entries that would land outside the extraction folder.
set -euo pipefail
paktool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir spr
printf 'hello\n' > a.txt
head -c 3000 /dev/urandom > spr/b.bin
printf '<x a="1"/>' > x.xml

"$paktool" create t.pak --scramble --substitute a.txt spr/b.bin x.xml
"$paktool" cat t.pak 'SPR\B.BIN' | cmp - spr/b.bin
[ "$("$paktool" list t.pak '*.txt')" = "a.txt" ]
[ "$("$paktool" list t.pak | wc -l)" -eq 3 ]

"$paktool" extract t.pak out
cmp out/a.txt a.txt
cmp out/spr/b.bin spr/b.bin
cmp out/x.xml x.xml

# Names the tool refuses to store.
! "$paktool" create bad.pak ../a.txt 2>/dev/null
! "$paktool" create bad.pak /etc/hostname 2>/dev/null
! "$paktool" create bad.pak a.txt A.TXT 2>/dev/null
# A missing entry and a damaged pack fail cleanly.
! "$paktool" cat t.pak nothing 2>/dev/null
head -c 300 t.pak > cut.pak
! "$paktool" list cut.pak 2>/dev/null
log=$("$paktool" -v list cut.pak 2>&1 || true)
grep -q 'Corrupted file index!' <<<"$log"

# A hand-made pack whose entries would escape the extraction folder.
entry() { # name offset size
    printf '%s' "$1"
    head -c $((65 - ${#1})) /dev/zero
    printf "\\x$(printf %02x "$2")\\0\\0\\0\\x$(printf %02x "$3")\\0\\0\\0"
}
{
    printf 'FPAK\x01\0\0\0\0\0\0\0\x03\0\0\0'
    entry '../evil' 235 1
    entry "$work/abs" 235 1
    entry 'ok/..\..\evil2' 235 1
    printf 'X'
} > evil.pak
[ "$("$paktool" list evil.pak | wc -l)" -eq 3 ]
! "$paktool" extract evil.pak out2 2>/dev/null
[ ! -e evil ] && [ ! -e abs ] && [ ! -e evil2 ]
echo "paktool round trip passed"
