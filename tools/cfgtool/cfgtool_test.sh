#!/usr/bin/env bash
# cfgtool end to end: seeded configs dump as written, dumps seed the same
# file again, fields left out take a new player's values, what the game
# could not have written (a name its name dialog does not make among them)
# is refused, every failure is one line with status 1, and every hint is
# what the seed takes.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

# A new config: the game's identifier, version and volumes, no profiles.
"$tool" seed empty.cfg < /dev/null
"$tool" dump empty.cfg > empty.txt
[ "$(cat empty.txt)" = "id 0xFDFDFDFD
version 0x11000
volume0 0.50
volume1 0.40
fullscreen 1
flag2 0
color32 0
counter 0
profiles 0
current -1" ] || { cat empty.txt; fail "empty config"; }

cat > two.txt <<'LINES'
# two players, the second current
volume0 0.25
fullscreen 0
current 1
profile 0 name=ANN%20LEE%25 level=2 sub=3 lives=1 score=1500 bonuses=1,2,3 hints=0001
profile 1 name=BO
LINES
"$tool" seed two.cfg < two.txt
"$tool" dump two.cfg > two-dump.txt
zeros=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0
nohints=00000000000000000000000000000000
grep -qx "volume0 0.25" two-dump.txt || fail "volume"
grep -qx "fullscreen 0" two-dump.txt || fail "full screen"
grep -qx "profiles 2" two-dump.txt || fail "count"
grep -qx "current 1" two-dump.txt || fail "current"
grep -qx "profile 0 name=ANN%20LEE%25 level=2 sub=3 lives=1 score=1500 bonuses=1,2,3,0,0,0,0,0,0,0,0,0,0,0,0,0 hints=00010000000000000000000000000000" \
  two-dump.txt || { cat two-dump.txt; fail "first profile"; }
grep -qx "profile 1 name=BO level=0 sub=0 lives=3 score=0 bonuses=$zeros hints=$nohints" two-dump.txt \
  || { cat two-dump.txt; fail "second profile takes a new player's values"; }

# Numbers by the tools' one rule: a leading 0 is no octal, "0x" is hex.
printf 'profile 0 name=N level=010 sub=0x10 lives=-0 score=+7\n' | "$tool" seed numbers.cfg
"$tool" dump numbers.cfg | grep -q "^profile 0 name=N level=10 sub=16 lives=0 score=7 " \
  || { "$tool" dump numbers.cfg; fail "numbers read by another rule"; }

# A name as long as the game takes, counted in characters, not bytes.
printf 'profile 0 name=%s\n' 'ÉLÉONOREX' | "$tool" seed nine.cfg
"$tool" dump nine.cfg | grep -q "^profile 0 name=ÉLÉONOREX " || { "$tool" dump nine.cfg; fail "a name of nine characters"; }

# As many players as the game keeps.
printf 'profiles 4\nprofile 0 name=A\nprofile 1 name=B\nprofile 2 name=C\nprofile 3 name=D\n' | "$tool" seed four.cfg
"$tool" dump four.cfg | grep -qx "profile 3 name=D .*" || { "$tool" dump four.cfg; fail "four players"; }

# A dump seeds the same file again.
"$tool" seed again.cfg < two-dump.txt
cmp -s two.cfg again.cfg || fail "dump and seed do not round-trip"

# Failures: one line on stderr, status 1; usage errors status 2.
cp two.cfg damaged.cfg
printf '\x55' | dd of=damaged.cfg bs=1 seek=20 conv=notrunc status=none
mkdir folder.cfg
check() { # check WANTED-TEXT COMMAND...
  local want=$1; shift
  # shellcheck disable=SC2016 # quotes around the line, which expands
  if "$@" > /dev/null 2> err.txt; then fail "$* succeeded${input:+ on '$input'}"; fi
  [ "$(wc -l < err.txt)" = 1 ] || { cat err.txt; fail "$*: not one line"; }
  grep -qF "$want" err.txt || { cat err.txt; fail "$*: wanted '$want'"; }
}
check "cfgtool: cannot read 'damaged.cfg': cut short, damaged, or not a config of the game" "$tool" dump damaged.cfg
check "cfgtool: cannot read 'missing.cfg': No such file or directory" "$tool" dump missing.cfg
check "cfgtool: cannot read 'folder.cfg': is a folder" "$tool" dump folder.cfg
for bad in "volume1 2|line 1: volume '2' is not between 0 and 1" \
           "profile 0 name=A lives=many|line 1: 'many' is not a number" \
           "profile 0 level=1.5|line 1: '1.5' is not a whole number" \
           "profile 0 score=99999999999|line 1: '99999999999' is out of range" \
           "volume0 0x1p-1|line 1: volume '0x1p-1' is not a number" \
           "volume0 inf|line 1: volume 'inf' is not a number" \
           "profile 0 colour=red|line 1: unknown profile field 'colour'" \
           "profile 1 name=A|line 1: profile 1 out of order" \
           "profile 0 hints=012|line 1: hints are at most 32 digits 0 or 1" \
           "speed 3|line 1: unknown setting 'speed'" \
           "current 0|current profile 0 does not exist" \
           "current -2|line 1: '-2' is out of range (at least -1)" \
           "fullscreen -5|line 1: '-5' is out of range (0 to 1)" \
           "color32 2|line 1: '2' is out of range (0 to 1)" \
           "profile 0 level=-5|line 1: '-5' is out of range (at least 0)" \
           "profile 0 sub=-1|line 1: '-1' is out of range (at least 0)" \
           "profile 0 lives=-3|line 1: '-3' is out of range (at least 0)" \
           "profile 0 score=-1|line 1: '-1' is out of range (at least 0)" \
           "profile 0 bonuses=1,-2|line 1: '-2' is out of range (at least 0)" \
           "profile 0 level= 5|line 1: ' 5' is not a number" \
           "profile 0 name= Bo|line 1: name ' Bo' holds a blank (written %20)" \
           "profile 0 name= ABCDEFGHI|line 1: name ' ABCDEFGHI' is longer than 9 characters" \
           "profile|line 1: 'profile' needs an index" \
           "profiles 3|line 1: profiles 3, but the profile lines make 0" \
           "profiles 65535|line 1: profiles 65535: the game keeps at most 4 profiles" \
           "id 0x1234|line 1: id 0x1234 is not the game's (0xFDFDFDFD)" \
           "version 0x10000|line 1: version 0x10000 is not the game's (0x11000)" \
           "profile 0 name=ABCDEFGHIJKLMNOP|line 1: name 'ABCDEFGHIJKLMNOP' is longer than 9 characters" \
           "profile 0 name=ÉLÉONOREXY|line 1: name 'ÉLÉONOREXY' is longer than 9 characters" \
           "fullscreen=2|line 1: 'fullscreen=2' is not SETTING VALUE (written 'fullscreen VALUE'; '2' is out of range (0 to 1))" \
           "fullscreen=1|line 1: 'fullscreen=1' is not SETTING VALUE (write 'fullscreen 1')" \
           "fullscreen=|line 1: 'fullscreen=' is not SETTING VALUE (written 'fullscreen VALUE')" \
           "speed=3|line 1: unknown setting 'speed'" \
           "level= 5|line 1: 'level' is a profile field, not a setting (write 'profile 0 name=PLAYER1 level=5')" \
           "level=-5|line 1: 'level' is a profile field, not a setting (written 'profile INDEX level=VALUE'; '-5' is out of range (at least 0))" \
           "level 5 sub=2|line 1: 'level' is a profile field, not a setting (write 'profile 0 name=PLAYER1 level=5 sub=2')" \
           "level 5 name=BO|line 1: 'level' is a profile field, not a setting (write 'profile 0 level=5 name=BO')" \
           "current=0|line 1: 'current=0' is not SETTING VALUE (write 'current 0' with 'profile 0 name=PLAYER1')" \
           "current=1|line 1: 'current=1' is not SETTING VALUE (write 'current 1' with 'profile 0 name=PLAYER1' and 'profile 1 name=PLAYER2')" \
           "current=-1|line 1: 'current=-1' is not SETTING VALUE (write 'current -1')" \
           "current=4|line 1: 'current=4' is not SETTING VALUE (written 'current VALUE'; profile 4: the game keeps at most 4 profiles)" \
           "profiles=1|line 1: 'profiles=1' is not SETTING VALUE (write 'profiles 1' with 'profile 0 name=PLAYER1')" \
           "profiles=0|line 1: 'profiles=0' is not SETTING VALUE (write 'profiles 0')" \
           "profile 0 name=tester|line 1: name 'tester' holds small letters: the name dialog writes a letter as its capital ('TESTER')" \
           "name tester|line 1: 'name' is a profile field, not a setting (written 'profile INDEX name=VALUE'; name 'tester' holds small letters: the name dialog writes a letter as its capital ('TESTER'))" \
           "profile 0 name=élise|line 1: name 'élise' holds small letters: the name dialog writes a letter as its capital ('ÉLISE')" \
           "profile 0 name=|line 1: the name is empty: the name dialog makes no player without one" \
           "profile 0 level=1|line 1: profile 0 has no name (name=NAME): the name dialog makes no player without one" \
           $'profile 0 name=A\x01B|line 1: name \'A?B\' holds a control character, which the name dialog does not take' \
           "fullscreen 1 2|line 1: 'fullscreen' takes one value, not '1 2'"; do
  input=${bad%%|*}
  printf '%s\n' "$input" > bad.txt
  check "cfgtool: ${bad#*|}" "$tool" seed out.cfg < bad.txt
  # A hint is what the seed takes: the lines it quotes, the line meant and
  # those it needs besides.
  if hint=$(sed -n "s/.* (write \(.*\))\$/\1/p" err.txt) && [ -n "$hint" ]; then
    grep -o "'[^']*'" <<< "$hint" | sed "s/^'//; s/'\$//" > hint.txt
    "$tool" seed hint.cfg < hint.txt 2> err.txt || fail "the hint $hint for '$input': $(cat err.txt)"
  fi
done
input=
# Two players of one name, which the players dialog refuses.
printf 'profile 0 name=ANN\nprofile 1 name=ANN\n' > bad.txt
check "cfgtool: line 2: name 'ANN' is an earlier profile's: the players dialog gives each player a name of its own" \
  "$tool" seed out.cfg < bad.txt
# The players past the game's limit, as many as a count of 16 bits holds
# (the file would pass the 16 MiB the game reads): refused at the first one
# too many.
awk 'BEGIN { for (i = 0; i < 65535; i++) print "profile " i " name=P" i }' > many.txt
check "cfgtool: line 5: profile 4: the game keeps at most 4 profiles" "$tool" seed out.cfg < many.txt
[ ! -e out.cfg ] || fail "a refused seed wrote a file"
check "cfgtool: cannot write 'folder.cfg': is a folder" "$tool" seed folder.cfg < /dev/null
set +e
"$tool" dump 2>/dev/null; [ $? = 2 ] || fail "usage status"
"$tool" load x.cfg 2>/dev/null; [ $? = 2 ] || fail "unknown command status"
set -e
echo ok
