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

# Ordinary mistakes: the status, the one line on stderr, and nothing left
# behind. Each row: name | status | stderr pattern | command.
expect() { # name status pattern command...
    local name=$1 status=$2 pattern=$3
    shift 3
    local got=0
    "$@" >out.txt 2>err.txt || got=$?
    if [ "$got" != "$status" ] || ! grep -qE -- "$pattern" err.txt; then
        echo "FAILED $name: status $got (want $status), stderr:"
        cat err.txt
        exit 1
    fi
}
expect "folder as input" 1 "^paktool: cannot read 'spr': is a folder$" "$paktool" create new.pak a.txt spr
[ ! -e new.pak ]
expect "folder as pack to write" 1 "^paktool: cannot write 'spr': is a folder$" "$paktool" create spr a.txt
expect "folder as pack to read" 1 "^paktool: cannot read 'spr': is a folder$" "$paktool" list spr
expect "missing pack" 1 "^paktool: cannot read 'none.pak': No such file or directory$" "$paktool" cat none.pak a.txt
expect "not a pack" 1 "^paktool: cannot read 'a.txt': cut short, or not a data pack" "$paktool" list a.txt
expect "a damaged index" 1 "^paktool: cannot read 'cut.pak': cut short, or a damaged data pack \(corrupted file index\)$" "$paktool" list cut.pak
# -v shows the log as well, and the last line still gives the reason.
expect "not a pack, with the log" 1 "Reading header : Unexpected end of file" "$paktool" -v list a.txt
[ "$(tail -1 err.txt)" = "paktool: cannot read 'a.txt': cut short, or not a data pack (unexpected end of file in the header)" ] ||
    { echo "FAILED: -v's last line: $(tail -1 err.txt)"; exit 1; }
expect "extracted onto a file" 1 "^paktool: cannot extract into 'a.txt': not a folder$" "$paktool" extract t.pak a.txt
[ "$(wc -l < err.txt)" = 1 ] || { echo "FAILED: extracting onto a file says more than one line"; exit 1; }
printf 'x' > 'back\slash.txt'
expect "backslash in a file name" 1 "^paktool: cannot store 'back\\\\slash.txt': a '\\\\' in a file name reads back as a folder separator$" \
    "$paktool" create new.pak a.txt 'back\slash.txt'
[ ! -e new.pak ]
if [ "$(id -u)" != 0 ]; then # root reads anything
    cp a.txt locked.txt && chmod 000 locked.txt
    expect "unreadable input" 1 "^paktool: cannot read 'locked.txt': Permission denied$" \
        "$paktool" create new.pak locked.txt
    [ ! -e new.pak ]
fi

# List patterns: case and separators as cat finds names, '**' as '*'.
while IFS='|' read -r pattern want; do
    got=$("$paktool" list t.pak "$pattern" | tr '\n' ' ')
    [ "$got" = "$want" ] || { echo "FAILED list '$pattern': '$got' (want '$want')"; exit 1; }
done <<'CASES'
**.txt|a.txt 
*.TXT|a.txt 
SPR\*|spr/b.bin 
spr/**|spr/b.bin 
*|a.txt spr/b.bin x.xml 
?.*|a.txt x.xml 
*.png|
CASES

# A name with control characters is listed escaped, never sent raw.
{
    printf 'FPAK\x01\0\0\0\0\0\0\0\x01\0\0\0'
    entry "$(printf 'bad\033]0;x\007name')" 89 1
    printf 'X'
} > ctl.pak
[ "$("$paktool" list ctl.pak)" = 'bad\x1b]0;x\x07name' ] || { echo "FAILED control characters"; exit 1; }
echo "paktool round trip passed"
