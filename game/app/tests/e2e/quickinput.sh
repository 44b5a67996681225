#!/usr/bin/env bash
# The game driven by real X input at full speed, as a touchpad tap or a fast
# typist drives it: xdotool's zero-delay clicks and typing, each burst sent
# while the game is stopped, so that all of it lands in one frame tick. Two
# games from a fresh data folder each:
#  - players: a click on the menu's Options button opens the options (the
#    screen shows them); a click on their Cancel closes them; a click on
#    Players opens the players' list, which holds the keyboard: Enter on its
#    "new player" item opens the name dialog with the keyboard on the name; a
#    name typed in mixed case (some forty key events with Shift) arrives
#    whole, and the Enter typed after it creates the player; the name dialog
#    goes and the list has the keyboard again.
#  - play: a click on Play, with no player yet, opens the name dialog there;
#    the typed name and Enter create the player and start the game.
# The scripts only watch: they dump the state at each step, on a scripted
# clock. The software renderer draws: the input is the matter here, and it
# costs least.
#   quickinput.sh GAME PACK ARTEFACTS
set -uo pipefail
game=$1 pack=$2 artefacts=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_x_input compare
need_game_and_pack

fresh_artefacts
end_game_on_exit
# Paced frames: the game idles at the display's rate between the bursts
# instead of spinning, and its waits have no frame limit, as the bursts
# come when this script gets round to them (a busy machine may take long).
# The frame cap and the per-step limit (common.sh) only end a hung run.
start players "pace on
exit-cap 60000
wait screen=CPartMainMenu menu=idle
+5 shot ../../menu.png
dump
wait dialog=COptionsDlg
+30 shot ../../options.png
dump
wait menu=idle
dump
wait dialog=CPlayersDlg
+30 dump
wait front=CEditNameDlg
+30 dump
wait profiles=1
dump
wait front=CPlayersDlg
+5 dump
quit
"
burst "$(menu_button 1)"
expect 2 "the click on Options did not open them" dialog=COptionsDlg
# Their Cancel (the dialog at 100, 140; the button 426, 306 in it, 150 x 46).
burst "mousemove $((X + 601)) $((Y + 469)) click 1"
expect 3 "the click on Cancel did not close the options" menu=idle
burst "$(menu_button 3)"
expect 4 "the click on Players did not give their list the keyboard" dialog=CPlayersDlg focus=CPlayersDlg/1004
# Enter on the list's first item, "new player".
burst "key Return"
expect 5 "Enter on the new-player item did not give the name the keyboard" front=CEditNameDlg focus=CEditNameDlg/1003
# Nine letters with Shift on every other one, then Enter: all in one tick.
burst "type --delay 0 AbCdEfGhI" "key Return"
expect 6 "the typed name did not arrive whole and accepted" current=ABCDEFGHI
expect 7 "the list did not take the keyboard back" front=CPlayersDlg focus=CPlayersDlg/1004
finish

# On screen: the options cover the menu's panel where they open.
region=600x380+100+140
for shot in menu options; do
  convert "$artefacts/players/$shot.png" -crop "$region" +repage "$work/$shot-region.png" || fail_and_end "no $shot shot"
done
changed=$(compare -metric AE -fuzz 10% "$work/menu-region.png" "$work/options-region.png" null: 2>&1 | cut -d' ' -f1)
[ -n "$changed" ] && [ "${changed%.*}" -gt $((600 * 380 / 3)) ] ||
  fail_and_end "the options are not on the screen: $changed pixels of their rectangle changed"

start play "pace on
exit-cap 60000
wait screen=CPartMainMenu menu=idle
dump
wait dialog=CEditNameDlg
+30 dump
wait profiles=1
dump
quit
"
burst "$(menu_button 0)"
expect 2 "the click on Play did not give the name dialog's field the keyboard" dialog=CEditNameDlg focus=CEditNameDlg/1003
burst "type --delay 0 AbCdEfGhI" "key Return"
expect 3 "the typed name did not arrive whole and accepted" current=ABCDEFGHI
finish
echo "quick clicks and typing: every click and key arrived (shots in $artefacts)"
