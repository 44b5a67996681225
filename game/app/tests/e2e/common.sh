# Shared by the e2e scripts: a run folder as an installation holds it (the
# pack, the shortcut the game requires beside it, Settings.xml naming the
# renderer unless the default driver table is played), a fresh data folder,
# and the game started on a script.
#
# The two failure verbs. fail_and_end WHAT: the line "FAIL: WHAT" (with the
# ends of the current game's output, when a game of the script's has run:
# $work) and the script ends, status 1. fail_and_go_on WHAT: the same line;
# the script goes on (the game is where a later step can still use it), and
# end_if_failed_on_the_way fails it at its end.
fail_and_end() {
  echo "FAIL: $*"
  if [ -n "${work:-}" ] && [ -f "$work/stdout.txt" ]; then
    echo "--- stdout"; grep -v '^SOUND ' "$work/stdout.txt" | tail -n 20
    echo "--- stderr"; tail -n 20 "$work/stderr.txt"
  fi
  exit 1
}
failed_on_the_way=0
fail_and_go_on() {
  echo "FAIL: $*"
  failed_on_the_way=$((failed_on_the_way + 1))
}
# end_if_failed_on_the_way WHAT: a script that went on after failures ends
# with one more line, WHAT and their count.
end_if_failed_on_the_way() {
  [ "$failed_on_the_way" = 0 ] || fail_and_end "$1: $failed_on_the_way failures (above)"
}
# An arithmetic error (a count that is not a whole number) ends the script
# with a failure: outside POSIX mode bash drops only the command it was in,
# which may be a whole loop of checks, and goes on to the line saying that
# all of them passed.
set -o posix
source "$(dirname "${BASH_SOURCE[0]}")/../../../../tools/common/prerequisites_lib.sh"
# The game of the current run: its run folder (start, or a script's own).
work=

# The name the log gives the renderer: "default" is the first of the driver
# table (Direct3D 8, translated onto OpenGL).
renderer_long_name() {
  case $1 in
    default | D3D8) echo "Direct3D 8" ;;
    OpenGL) echo OpenGL ;;
    SFTW) echo "Software Emulation" ;;
    *) return 1 ;;
  esac
}

# new_run DIR RENDERER PACK [full]: DIR/run is the run folder, DIR/data the
# data, DIR/runtime the game's runtime folder (game_runtime). RENDERER
# "default": no Settings.xml, so the game starts as a player's does (full
# screen, the first renderer of the table that starts); another renderer is
# named in Settings.xml, in a window unless "full".
new_run() {
  local dir=$1 renderer=$2 pack=$3 fullscreen=off
  [ "${4:-}" = full ] && fullscreen=on
  rm -rf "$dir"
  mkdir -p "$dir/run" "$dir/data"
  game_runtime "$dir/runtime"
  cp "$pack" "$dir/run/Tamberwickson.pak"
  printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' > "$dir/run/play.url"
  [ "$renderer" = default ] ||
    printf '<settings><graphics driver="%s" fullscreen="%s"/></settings>\n' "$renderer" "$fullscreen" \
      > "$dir/run/Settings.xml"
}

# game_runtime DIR: a fresh runtime folder (mode 0700) for one game,
# removed when the script ends. The game is started with XDG_RUNTIME_DIR
# pointing there, and takes its single-instance lock in it: two tests'
# games at once (the table's rows run together) never meet there, nor does a
# test's game meet one the contributor is playing on the same desktop.
runtime_folders=()
game_runtime() {
  rm -rf "$1"
  mkdir -p -m 700 "$1" || fail_and_end "no runtime folder $1 for the game"
  [ ${#runtime_folders[@]} -gt 0 ] || at_exit 'rm -rf "${runtime_folders[@]}"'
  runtime_folders+=("$1")
}

# play DIR GAME SCRIPT: runs the script; the game's status (stdout and
# stderr in DIR).
play() {
  local dir=$1 game=$2 script=$3 status=0
  printf '%s' "$script" > "$dir/run/script.txt"
  (cd "$dir/run" &&
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
      ENGINE_AUTOTEST="$dir/run/script.txt" SDL_VIDEODRIVER=x11 "$game" > "$dir/stdout.txt" 2> "$dir/stderr.txt") || status=$?
  return $status
}

data_folder() { echo "$1/data/Harwelkin/Tamberwickson"; }

# need_wide_display: screen_w and screen_h, the display's size, on a
# display wider than 4:3 (the checks of the black bars beside the
# full-screen picture need some).
need_wide_display() {
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  [ $((screen_w * 3)) -gt $((screen_h * 4)) ] || fail_and_end "the display is ${screen_w}x${screen_h}: no bars beside the picture"
}
# The game and the pack a script was given, checked and made absolute in
# place (the runs start the game from folders of their own).
need_game_and_pack() {
  [ -x "$game" ] || fail_and_end "no game at $game (build it, or the tree ENGINE_E2E_BUILD names)"
  [ -f "$pack" ] || fail_and_end "no demo pack at $pack"
  game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
  pack=$(cd "$(dirname "$pack")" && pwd)/$(basename "$pack")
}

# A new, empty artefacts folder, its path made absolute in place.
fresh_artefacts() {
  rm -rf "$artefacts"
  mkdir -p "$artefacts"
  artefacts=$(cd "$artefacts" && pwd)
}

# at_exit COMMAND: run when the script ends, after the commands given
# before it (one EXIT trap for every helper here and the script's own).
exit_commands=()
at_exit() {
  exit_commands+=("$1")
  trap 'for c in "${exit_commands[@]}"; do eval "$c"; done' EXIT
}

# The game a script starts in the background ($pid, which it may have
# stopped) ends with the script.
end_game_on_exit() {
  pid=
  at_exit '[ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null'
}

# own_x_server SCREEN: an X server of the script's own (Xvfb, SCREEN as
# WxHxDEPTH), DISPLAY set to it, ended with the script. The server picks a
# free display number itself and tells it (-displayfd): xvfb-run -a picks
# one first and starts the server after, so that two started at once may
# pick the same (the tests on xvfb-run's servers take turns). Its numbers
# start from 0, xvfb-run's from 99. It never resets: a server that lost its
# last client starts afresh and hangs up on whoever connects meanwhile.
own_x_server() {
  command -v Xvfb > /dev/null || missing "the X server Xvfb (the package xvfb)"
  x_number="$artefacts/xvfb-display"
  : > "$x_number"
  Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3> "$x_number" > "$artefacts/xvfb.txt" 2>&1 &
  x_pid=$!
  at_exit 'kill "$x_pid" 2>/dev/null; wait "$x_pid" 2>/dev/null'
  wait_for 60 "Xvfb did not start" x_started
  DISPLAY=":$(head -n 1 "$x_number")"
  export DISPLAY
}
x_started() {
  kill -0 "$x_pid" 2>/dev/null || fail_and_end "Xvfb ended at its start: $(tail -n 3 "$artefacts/xvfb.txt")"
  grep -qx '[0-9][0-9]*' "$x_number"
}

# start_window_manager [openbox|i3]: a window manager on the script's
# display, as a player's desktop has one. openbox (the default) gives the
# focus on a click, puts a full-screen window in its full-screen state,
# iconifies and restores. i3, a tiling manager, ignores a request to
# iconify, as most tiling managers do; it runs on a configuration of its
# own (in the artefacts folder): Alt+1 and Alt+2 show workspaces 1 and 2,
# no bar. Its socket is in a private folder under the system's temporary
# folder, removed with the manager: a Unix socket's path holds at most 107
# bytes, fewer than the artefacts folder of a deep checkout needs. The
# manager manages windows when this returns, and ends with the script. Only
# for scripts on an X server of their own: it would manage every other
# test's windows too.
start_window_manager() {
  wm=${1:-openbox}
  command -v xprop > /dev/null || missing "the command xprop (the package x11-utils)"
  case $wm in
    openbox)
      command -v openbox > /dev/null || missing "the window manager openbox (the package openbox)"
      openbox --sm-disable > "$artefacts/openbox.txt" 2>&1 &
      ;;
    i3)
      command -v i3 > /dev/null || missing "the window manager i3 (the package i3-wm)"
      wm_sockets=$(mktemp -d "${TMPDIR:-/tmp}/e2e-i3.XXXXXX") || fail_and_end "no private folder for i3's socket"
      mkdir -p "$artefacts/i3"
      printf '%s\n' "font fixed" "ipc-socket $wm_sockets/ipc.sock" "bindsym Mod1+1 workspace 1" \
        "bindsym Mod1+2 workspace 2" > "$artefacts/i3/config"
      XDG_RUNTIME_DIR="$wm_sockets" i3 -c "$artefacts/i3/config" --shmlog-size 0 > "$artefacts/i3.txt" 2>&1 &
      ;;
    *) fail_and_end "no window manager $wm" ;;
  esac
  wm_pid=$!
  at_exit 'stop_window_manager'
  # A manager announces itself on the root window once it has taken it.
  wait_for 30 "$wm did not take the display" wm_started
  [ "$wm" != i3 ] || i3_tree_reader
}
# The window it names must exist: a manager ended before leaves the
# property naming its window, which went with it.
wm_started() {
  local check
  kill -0 "$wm_pid" 2>/dev/null || fail_and_end "$wm ended at its start: $(tail -n 3 "$artefacts/$wm.txt")"
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') &&
    xwininfo -id "$check" > /dev/null 2>&1
}
stop_window_manager() {
  [ -z "${i3_reader_pid:-}" ] || { kill "$i3_reader_pid" 2> /dev/null; wait "$i3_reader_pid" 2> /dev/null; }
  i3_reader_pid=
  [ -n "${wm_pid:-}" ] || return 0
  kill -CONT "$wm_pid" 2>/dev/null # a script may have stopped it
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=
  [ -z "${wm_sockets:-}" ] || rm -rf "$wm_sockets"
}

# i3_tree_reader: one reader of i3's tree for the script's looks, kept
# open with the manager: a python3 process connected to i3's socket, asked
# over a pipe (a window's id a line) and answering where i3 holds that
# window (i3_placement). A look then starts no program (i3-msg and a parser
# started afresh cost seconds a look on a busy machine).
i3_tree_reader() {
  command -v python3 > /dev/null || missing "python3 (the package python3)"
  coproc I3_TREE { exec python3 -c '
import json, socket, struct, sys

def reply(sock, size):
    data = b""
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        if not chunk:
            raise OSError("i3 closed its socket")
        data += chunk
    return data

def tree(sock):
    sock.sendall(b"i3-ipc" + struct.pack("=II", 0, 4))  # GET_TREE
    size, kind = struct.unpack("=II", reply(sock, 14)[6:])
    return json.loads(reply(sock, size))

def find(node, wid, floating):
    if node.get("window") == wid:
        return "floating" if floating else "tiled"
    for child in node.get("nodes", []):
        found = find(child, wid, floating)
        if found:
            return found
    for child in node.get("floating_nodes", []):
        found = find(child, wid, True)
        if found:
            return found
    return None

sock = None
for line in sys.stdin:
    try:
        if sock is None:
            sock = socket.socket(socket.AF_UNIX)
            sock.connect(sys.argv[1])
        answer = find(tree(sock), int(line), False) or "not in the tree"
    except (OSError, ValueError) as error:
        sock = None
        answer = "no tree from i3 (%s)" % error
    print(answer, flush=True)
' "$wm_sockets/ipc.sock"; }
  i3_reader_pid=$I3_TREE_PID
  # Copies of the pipe's ends, which subshells keep (a coprocess's own are
  # closed in them).
  exec {i3_ask}>&"${I3_TREE[1]}" {i3_answer}<&"${I3_TREE[0]}"
}
# i3_placement WINDOW: $placement says where i3 holds the window:
# "floating", "tiled" or "not in the tree" (else why it could not say).
i3_placement() {
  placement="no answer from the reader of i3's tree"
  echo "$1" >&"$i3_ask" 2> /dev/null && read -r -t 60 placement <&"$i3_answer"
}

# game_ended: $ended says how the game ($pid, which has ended) ended.
game_ended() {
  ended="the game ended"
  # Only the shell that started it hears its status.
  [ "$BASHPID" = "${game_shell:-}" ] || return 0
  wait "$pid" 2>/dev/null
  ended+=" with status $?"
  pid=
}

# The clock: now_us prints the time in microseconds (EPOCHREALTIME's radix
# follows the locale); clock_us VAR sets VAR to it without a subshell.
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }
clock_us() { printf -v "$1" '%s' "${EPOCHREALTIME//[!0-9]/}"; }
# nap SECONDS: a pause without a program started (a read, with a time
# limit, of a pipe that nothing writes).
nap() {
  [ -n "${nap_fd:-}" ] || exec {nap_fd}<> <(:)
  read -r -t "$1" -u "$nap_fd" _
  return 0
}

# poll SECONDS once|held WHAT COMMAND...: the one loop every wait of the
# scripts is. It looks (runs the command) a tenth of a second after each
# look until the command succeeds ("once"), or ("held") until it has
# succeeded at every look from one that ended to one that began at least a
# second later by the clock: at least two looks, however few a busy machine
# manages, and a wrong one between starts the second again. A state caught in
# the middle of a change does not pass (a manager bringing a window back sets
# its state and its place one after the other; a minimise that lands late
# undoes a return that looked done). The bound is the clock's too, from the
# call (the step's start, just after the request it waits on), whatever the
# looks cost: after SECONDS with the state not come the script fails with
# WHAT and what the command last saw, if it says ($seen); a state then being
# held may finish its second. A game started ($pid) that ends meanwhile
# fails it at once. The bound is for a machine busy with other work: a state
# that comes at all comes well within it.
poll() {
  local bound=$1 hold=$2 what=$3 end_us now_us held_from= within="within $1 s"
  shift 3
  [ "$hold" = once ] || within="held for a second $within"
  clock_us now_us
  end_us=$((now_us + bound * 1000000))
  seen=
  while :; do
    clock_us now_us
    if "$@"; then
      [ "$hold" = once ] && return 0
      if [ -z "$held_from" ]; then
        clock_us held_from
      elif [ $((now_us - held_from)) -ge 1000000 ]; then
        return 0
      fi
    else
      held_from=
    fi
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      game_ended
      fail_and_end "$what: $ended${seen:+ (last seen: $seen)}"
    fi
    clock_us now_us
    [ -n "$held_from" ] || [ "$now_us" -lt "$end_us" ] || fail_and_end "$what ($within)${seen:+: $seen}"
    nap 0.1
  done
}
# wait_for SECONDS WHAT COMMAND...: the state comes (poll ... once).
wait_for() { poll "$1" once "${@:2}"; }
# held SECONDS WHAT COMMAND...: the state comes and holds for a second
# (poll ... held).
held() { poll "$1" held "${@:2}"; }

# How long a return takes. The minute of wait_for says whether the game came
# back at all: a return that showed black, or what covered the game, for
# seconds would pass it (a renderer that made every texture again from the
# pack at each return showed black for 1 to 8 s). From the moment the script
# asks for a return (mark_return) until its waits saw it done
# (returned_in_time), the screen is shot as often as the machine allows,
# beside those waits, each shot named by when it began and ended: the
# return's time is read off the first shot that shows the picture right, not
# off looks that a busy machine delays. A shot before that one, begun more
# than return_bound seconds after the return, fails the script, naming the
# time: only what was seen counts, so a machine slow to look never fails it.
# Nor does a machine that stops everything for seconds (a shared one was
# seen to, 6 s once in 50 returns): a beat every tenth of a second is kept
# meanwhile, and a gap between beats longer than half a second is taken
# for such a stop, all of it but the tenth a beat takes not counted (a
# shorter gap, a busy machine's, counts whole). On
# two busy cores the last shot not yet right began at most 0.42 s after the
# return (0.94 s once on a shared machine loaded to twice its cores).
return_bound=3
# seconds MS: milliseconds as seconds with two decimals.
seconds() { printf '%d.%02d' $(($1 / 1000)) $(($1 % 1000 / 10)); }
# mark_return: the script asks for the return now (just before the key, the
# click or the activation that brings the game back); the shots and the
# beats begin.
return_loops=()
mark_return() {
  returned_at=$(now_us)
  shot_at=
  return_shots="$work/return-shots"
  rm -rf "$return_shots"
  mkdir -p "$return_shots"
  : > "$return_shots/.shooting"
  [ -n "${return_loops_stopped_on_exit:-}" ] || at_exit 'stop_return_loops'
  return_loops_stopped_on_exit=1
  (
    while [ -e "$return_shots/.shooting" ]; do
      began=$(now_us)
      import -window root "$return_shots/.shot.miff" 2>/dev/null &&
        mv "$return_shots/.shot.miff" "$return_shots/${began}_$(now_us).miff"
    done
  ) &
  return_loops=($!)
  (
    while [ -e "$return_shots/.shooting" ]; do
      now_us >> "$return_shots/beats"
      sleep 0.1
    done
  ) &
  return_loops+=($!)
}
stop_return_loops() {
  [ ${#return_loops[@]} -gt 0 ] || return 0
  rm -f "$return_shots/.shooting"
  wait "${return_loops[@]}" 2>/dev/null
  return_loops=()
}
# stalled_ms UNTIL: the milliseconds from the return to UNTIL (microseconds)
# that the machine stalled: of each gap between beats longer than half a
# second, all but the tenth of a second a beat takes.
stalled_ms() {
  awk -v from="$returned_at" -v to_us="$1" '
    function gap(to) { if (to - from > 500000) stalled += to - from - 100000; from = to }
    $1 <= to_us { gap($1) }
    END { gap(to_us); printf "%d", stalled / 1000 }' "$return_shots/beats" 2>/dev/null || echo 0
}
# returned_in_time WHAT JUDGE...: the return is done (its waits saw it). The
# shots are judged in order (JUDGE... SHOT: the picture in SHOT is right) up
# to the first right one: the return took at most until that one ended, at
# least until the last one before it began. The times are logged (and kept
# in the artefacts folder's return-times.txt); a shot before the first right
# one begun past the bound, stalls not counted, fails the script with WHAT
# and what it showed.
returned_in_time() {
  local what=$1 shot name done_ms= not_yet_ms= stalled=0 line
  shift
  stop_return_loops
  for shot in "$return_shots"/*.miff; do
    [ -f "$shot" ] || break
    name=${shot##*/}
    name=${name%.miff}
    if "$@" "$shot"; then
      done_ms=$(((${name#*_} - returned_at) / 1000))
      break
    fi
    not_yet_ms=$(((${name%_*} - returned_at) / 1000))
    stalled=$(stalled_ms "${name%_*}")
    [ $((not_yet_ms - stalled)) -le $((return_bound * 1000)) ] ||
      fail_and_end "$what: the picture still not right $(seconds "$not_yet_ms") s after the return (bound $return_bound s;" \
        "$(seconds "$stalled") s of it the machine stalled, not counted): $seen"
  done
  # No shot right: the wait's own look, the last, saw it.
  [ -n "$done_ms" ] || done_ms=$(((${shot_at:-$(now_us)} - returned_at) / 1000))
  rm -rf "$return_shots"
  line="$what: the return took $(seconds "$done_ms") s at most"
  [ -z "$not_yet_ms" ] || line+=", $(seconds "$not_yet_ms") s at least"
  [ "$stalled" = 0 ] || line+=" ($(seconds "$stalled") s of it the machine stalled)"
  echo "$line" | tee -a "$artefacts/return-times.txt"
  returned_at=
}

# A return watched from its first moment (desktops.sh's step b), judged by
# two checks that fail when they have nothing to judge: a watch that saw
# nothing would pass a return that showed anything.
# watch_window: begun just after the return's mark_return, a look at the
# game's window ($wid) every twentieth of a second, each a line "TIME
# MAP-STATE X,Y WxH" ("TIME none" when there was no window) in
# $work/return-window.txt, until window_watched.
watch_window() {
  watched_from=$returned_at
  watching="$work/watching"
  : > "$watching"
  : > "$work/return-window.txt"
  (
    while [ -e "$watching" ]; do
      clock_us now_us
      if window_geometry "$wid"; then
        echo "$now_us $look_map $look_x,$look_y ${look_w}x$look_h"
      else
        echo "$now_us none"
      fi >> "$work/return-window.txt"
      nap 0.05
    done
  ) &
  watcher=$!
  [ -n "${watcher_stopped_on_exit:-}" ] ||
    at_exit '[ -n "${watcher:-}" ] && rm -f "$watching" && wait "$watcher" 2>/dev/null'
  watcher_stopped_on_exit=1
}
# window_watched WHEN: the watch ends; the window was shown at some look,
# and whenever it was shown it covered the display (screen_w x screen_h);
# else the failure is recorded (fail_and_go_on) and the script goes on.
window_watched() {
  local judged
  rm -f "$watching"
  wait "$watcher" 2> /dev/null
  watcher=
  judged=$(awk -v full="0,0 ${screen_w}x$screen_h" '
    $2 == "IsViewable" && $3 " " $4 != full { print "off " $0; off = 1; exit }
    $2 == "IsViewable" { shown++ }
    END { if (!off) print "shown " shown + 0 " " NR }' "$work/return-window.txt" 2> /dev/null)
  case $judged in
    off\ *)
      judged=${judged#off }
      fail_and_go_on "$1: $(seconds $(((${judged%% *} - watched_from) / 1000))) s after the return the game's window" \
        "was shown at ${judged#* IsViewable } (looks in $work/return-window.txt)"
      ;;
    "shown 0 "* | "")
      fail_and_go_on "$1: no look saw the game's window shown, nothing to judge (${judged##* } looks in" \
        "$work/return-window.txt)"
      ;;
    *)
      set -- "$1" $judged
      echo "$1: the window covered the display whenever shown ($3 of $4 looks saw it shown)"
      ;;
  esac
}
# whole_or_black SHOT: the shot shows no more than the game's picture
# ($work/start-small.ppm, the start's sampled to a quarter): where it is
# lit it is the start's picture (at most a fifth of the display lit and
# differing from it: the menu moves). A picture squeezed beside the other
# program, or cut, differs where it is lit.
whole_or_black() {
  local stray
  seen="no look at $1"
  stray=$(convert "$work/start-small.ppm" \( "$1" -sample 25% -write mpr:shot \) -compose difference -composite \
    -separate -evaluate-sequence max -threshold 10% \( mpr:shot -separate -evaluate-sequence max -threshold 1% \) \
    -compose multiply -composite -format '%[fx:int(100*mean)]' info:) || return 1
  seen="$stray% of the display lit and not the start's picture"
  [ "$stray" -le 20 ]
}
# every_shot_whole_or_black WHEN: the return's shots end (stop_return_loops);
# there is at least one, and every one passes whole_or_black; else the
# failure is recorded (fail_and_go_on; a failing shot is kept as
# $work/not-whole.png) and the script goes on.
every_shot_whole_or_black() {
  local shot name count=0
  stop_return_loops
  for shot in "$return_shots"/*.miff; do
    [ -f "$shot" ] || break
    count=$((count + 1))
    whole_or_black "$shot" && continue
    name=${shot##*/}
    convert "$shot" "$work/not-whole.png"
    fail_and_go_on "$1: a shot begun $(seconds $(((${name%_*} - returned_at) / 1000))) s after the return shows" \
      "something else than the game's picture or black: $seen (shot $work/not-whole.png)"
    return
  done
  if [ "$count" = 0 ]; then
    fail_and_go_on "$1: no shot of the return, nothing to judge (in $return_shots)"
    return
  fi
  echo "$1: $count shots from the first moment, each the game's picture or black"
}

# lit_pixels SHOT REGION [OPTION...]: the count of lit (not black) pixels
# in a region (WxH+X+Y) of a shot; ImageMagick options given are applied to
# the whole shot first (-fill black +opaque COLOUR: count only that colour).
lit_pixels() {
  local shot=$1 region=$2
  shift 2
  # The precision keeps a count of a million and more whole (not 1.04e+06).
  convert "$shot" "$@" -crop "$region" +repage -threshold 1% -precision 15 -format '%[fx:int(w*h*mean+0.5)]' info:
}
# lit_share SHOT REGION: the share (per cent, rounded down) of the region
# that is lit.
lit_share() {
  local count size=${2%%+*}
  count=$(lit_pixels "$1" "$2") || return 1
  echo $((100 * count / (${size%x*} * ${size#*x})))
}

# differs A B: the share (per cent) of the pixels that differ between two
# shots of the screen, sampled.
differs() {
  local changed size
  convert "$1" -sample 25% "$1.small.ppm" && convert "$2" -sample 25% "$2.small.ppm" || return 1
  size=$(identify -format '%w %h' "$1.small.ppm") || return 1
  changed=$(compare -metric AE -precision 15 -fuzz 10% "$1.small.ppm" "$2.small.ppm" null: 2>&1 | cut -d' ' -f1)
  rm -f "$1.small.ppm" "$2.small.ppm"
  echo $((100 * ${changed%.*} / (${size% *} * ${size#* })))
}
# picture_figures SOURCE SHOT REGION REFERENCE: one convert looks at a
# picture (SOURCE: a shot's file, or "screen": the screen now, shot by
# import and written into SHOT; ImageMagick's own x:root left out an
# xmessage shown over a full-screen game) and sets EDGES to the counts of
# lit (not black) pixels in the four 8-pixel edge strips of its REGION
# (WxH+X+Y): top, bottom, left, right, named in EDGE_STRIPS (within the
# region) with their sizes in EDGE_AREAS; and DIFFERS to the share (per
# cent) of the region's pixels, sampled, that differ from REFERENCE's (a
# picture of the region's size; "-": none compared). The figures are
# lit_pixels' and differs' own, from one convert instead of a dozen
# programs.
picture_figures() {
  local source=$1 shot=$2 region=$3 reference=$4 w h x y small strip figures line args=()
  w=${region%%x*} h=${region#*x} x=${region#*+}
  h=${h%%+*} y=${x#*+} x=${x%%+*}
  EDGE_STRIPS=("${w}x8+0+0" "${w}x8+0+$((h - 8))" "8x${h}+0+0" "8x${h}+$((w - 8))+0")
  EDGE_AREAS=($((w * 8)) $((w * 8)) $((h * 8)) $((h * 8)))
  # A shot kept for a look after the run is compressed little: the default
  # compression takes seconds of a busy machine's time.
  args=(-define png:compression-level=1)
  if [ "$source" = screen ]; then
    args=(miff:- "${args[@]}" -write "$shot")
  else
    args=("$source" "${args[@]}")
  fi
  args+=(-crop "$region" +repage -write mpr:region +delete)
  for strip in "${EDGE_STRIPS[@]}"; do
    args+=('(' mpr:region -crop "$strip" +repage -threshold 1% ')')
  done
  if [ "$reference" != - ]; then
    small="${reference%.*}-small.ppm"
    [ -f "$small" ] || convert "$reference" -sample 25% "$small" || return 1
    args+=('(' "$small" '(' mpr:region -sample 25% ')' -fuzz 10% -metric AE -compare ')')
  fi
  # Only the comparison has a distortion: the others' lines warn of none.
  args+=(-precision 15 -format '%[fx:int(w*h*mean+0.5)] %w %h %[distortion]\n' info:)
  if [ "$source" = screen ]; then
    figures=$(import -window root miff:- | convert "${args[@]}" 2> /dev/null) || return 1
  else
    figures=$(convert "${args[@]}" 2> /dev/null) || return 1
  fi
  EDGES=() DIFFERS=
  while read -r line; do
    if [ ${#EDGES[@]} -lt 4 ]; then
      EDGES+=("${line%% *}")
    else
      set -- $line
      DIFFERS=$((100 * ${4%.*} / ($2 * $3)))
    fi
  done <<< "$figures"
  [ ${#EDGES[@]} = 4 ] && { [ "$reference" = - ] || [ -n "$DIFFERS" ]; }
}
# whole_now REFERENCE SHOT: a shot of the screen (SHOT) shows the picture
# of the reference shot (taken at the start, full screen on a 4:3 display):
# it fills the display (at least 90 % of each 8-pixel edge strip lit: no
# bar, nothing of the picture left out) and at most 10 % of it differs
# (the menu moves). REFERENCE "-": the fill alone. $seen says what the
# shot showed.
whole_now() {
  whole_judged screen "$2" 10 "$1"
  local whole=$?
  clock_us shot_at
  return $whole
}
# whole_in MOST REFERENCE SHOT: the same of a shot taken, at most MOST per
# cent of it differing.
whole_in() { whole_judged "$3" "$3" "$1" "$2"; }
whole_judged() {
  local source=$1 shot=$2 most=$3 reference=$4 i share
  display_size
  picture_figures "$source" "$shot" "${screen_w}x${screen_h}+0+0" "$reference" ||
    { seen="no shot of the screen ($shot)"; return 1; }
  for i in 0 1 2 3; do
    share=$((100 * EDGES[i] / EDGE_AREAS[i]))
    seen="$share% of the edge ${EDGE_STRIPS[i]} lit (shot $shot)"
    [ "$share" -ge 90 ] || return 1
  done
  [ "$reference" != - ] || return 0
  seen="$DIFFERS% of the picture differs from $reference (shot $shot)"
  [ "$DIFFERS" -le "$most" ]
}
# picture_whole REFERENCE SHOT WHAT: waits (a minute at most: a renderer
# brought back may load its textures again, for seconds on a busy machine)
# until the screen shows the picture whole, else fails with WHAT.
picture_whole() {
  wait_for 60 "$3" whole_now "$1" "$2"
}
# picture_back REFERENCE SHOT WHEN: picture_whole as the last step of a
# return (mark_return), which it ends; WHEN begins the lines (the renderer,
# the way back). A shot of the return shows the picture back when at most a
# fifth of it differs: the menu alone moves it up to 11 % from the reference
# at times, which would hold a return up at the wait's 10 %, and a picture
# not back differs more (black, another program, the window still off its
# place by a title bar: 27 %).
picture_back() {
  picture_whole "$1" "$2" "$3: the picture is not whole"
  returned_in_time "$3" whole_in 20 "$1"
}

# display_size: screen_w and screen_h, the display's size (asked once).
display_size() {
  [ "${display_size_of-unset}" = "${DISPLAY:-}" ] && return 0
  read -r screen_w screen_h < <(xdotool getdisplaygeometry) && display_size_of=${DISPLAY:-}
}
# The looks at a window read what one program prints, in the shell.
# window_geometry WINDOW: its place on the screen (look_x, look_y), its
# size (look_w, look_h) and its map state (look_map: IsViewable,
# IsUnMapped, IsUnviewable), from one xwininfo; fails with no such window.
# (xdotool's own answer counts a manager's frame around the window once
# more.)
window_geometry() {
  local info
  look_map=
  info=$(xwininfo -id "$1" 2> /dev/null) || return 1
  [[ $info =~ Absolute\ upper-left\ X:\ +(-?[0-9]+).*Absolute\ upper-left\ Y:\ +(-?[0-9]+).*Width:\ +([0-9]+).*Height:\ +([0-9]+).*Map\ State:\ +([A-Za-z]+) ]] ||
    return 1
  look_x=${BASH_REMATCH[1]} look_y=${BASH_REMATCH[2]} look_w=${BASH_REMATCH[3]} look_h=${BASH_REMATCH[4]}
  look_map=${BASH_REMATCH[5]}
}
# window_states WINDOW: its WM_STATE (look_wm_state: Normal, Iconic, or
# empty) and _NET_WM_STATE (look_net_states: the atoms, comma-separated),
# from one xprop; look_states says both.
window_states() {
  local props line=$'\n'
  props=$(xprop -id "$1" WM_STATE _NET_WM_STATE 2> /dev/null)
  look_wm_state= look_net_states=
  [[ $props =~ window\ state:\ +([A-Za-z]+) ]] && look_wm_state=${BASH_REMATCH[1]}
  [[ $props =~ _NET_WM_STATE\(ATOM\)\ =\ *([^$line]*) ]] && look_net_states=${BASH_REMATCH[1]}
  look_states="WM_STATE ${look_wm_state:-none}, _NET_WM_STATE ${look_net_states:-none}"
}
# window_place: X and Y, the place of the game's window ($wid) on the
# screen, WIDTH and HEIGHT its size.
window_place() {
  window_geometry "$wid" || return 1
  X=$look_x Y=$look_y WIDTH=$look_w HEIGHT=$look_h
}
# active_is WINDOW: WINDOW is the active window; $seen says which is.
active_is() {
  local active
  active=$(xdotool getactivewindow 2> /dev/null)
  seen="the active window is $active"
  [ "$active" = "$1" ]
}
# over_display: the game's window ($wid) covers the display at full screen
# (X, Y, WIDTH and HEIGHT are set to its place); under a window manager it
# is shown (not iconic) in the manager's full-screen state. $seen says what
# it is.
over_display() {
  display_size
  window_place || { seen="no window $wid"; return 1; }
  window_states "$wid"
  seen="at $X,$Y ${WIDTH}x$HEIGHT, $look_states"
  [ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,${screen_w}x$screen_h" ] || return 1
  [ -n "${wm_pid:-}" ] || return 0
  [ "$look_wm_state" = Normal ] && [[ $look_net_states == *_NET_WM_STATE_FULLSCREEN* ]]
}
# full_screen WHEN: waits (a minute at most) until the game is at full
# screen over the display; then it must not be kept above other windows
# (the program the player switches to would stay hidden behind it). WHEN
# begins the failure's line. A manager bringing a window back sets its
# state and its place one after the other.
full_screen() {
  wait_for 60 "$1: the game is not at full screen over the display" over_display
  [[ $seen != *_NET_WM_STATE_ABOVE* ]] || fail_and_end "$1: the full-screen window is kept above others: $seen"
}

# full_screen_held WHEN: as full_screen, the state held for a second.
full_screen_held() {
  held 60 "$1: the game is not at full screen over the display" over_display
  [[ $seen != *_NET_WM_STATE_ABOVE* ]] || fail_and_end "$1: the full-screen window is kept above others: $seen"
}

# shows_white WINDOW SHOT: the window's rectangle on the screen shows white
# (xmessage's background) over at least nine tenths of it, in a shot taken
# into SHOT (shot by one program, kept and counted by another): the window
# is drawn and not covered. $white_share: the share (per cent); $seen says what was seen.
shows_white() {
  local region white
  window_geometry "$1" || { seen="no window $1"; return 1; }
  region="${look_w}x$look_h+$look_x+$look_y"
  white=$(import -window root miff:- | convert miff:- -define png:compression-level=1 -write "$2" -crop "$region" +repage -fill black +opaque white -threshold 1% \
    -precision 15 -format '%[fx:int(w*h*mean+0.5)]' info:) || { seen="no shot of the screen"; return 1; }
  white_share=$((100 * white / (look_w * look_h)))
  seen="$white_share% of the window's $region white (shot $2)"
  [ "$white_share" -ge 90 ]
}

# logged_more N TEXT: the game's log ($log) has more than N lines with the
# text.
logged_more() {
  local n
  n=$(grep -c "$2" "$log" 2>/dev/null)
  seen="$n lines \"$2\" in $log"
  [ "${n:-0}" -gt "$1" ]
}

# The scripts that drive the game with real X input need the display,
# xdotool and the programs they name (outside CI they skip without them).
need_x_input() {
  need_display xdotool xwininfo "$@"
}

# The game knows the autotest commands the scripts use.
need_commands() {
  local dir=$1
  if grep -q "^AUTOTEST FAILED: unknown command" "$dir/stdout.txt"; then
    missing "an autotest command in this game: $(grep -m1 '^AUTOTEST FAILED' "$dir/stdout.txt")"
  fi
}

# --- a game driven by real X input (the scripts that call need_x_input) ---
# The game of the current run: its run folder is $work, its process $pid.

# The STATE line of step N, once the game has written it. The two minutes
# only end a hung run; state N SECONDS WHAT waits that long and fails with
# WHAT.
state() {
  poll "${2:-120}" once "${3:-no step $1}" step_written "$1"
  echo "$line"
}
# step_written N: $line is step N's STATE line.
step_written() {
  line=$(awk -v n="$1" '/^STATE / && ++c == n { print; exit } END { if (c < n) print c + 0 }' "$work/stdout.txt")
  seen="step $1 not written (the game wrote ${line:-0})"
  [[ $line == STATE* ]]
}
# Step N's state has every KEY=VALUE given, else the test fails with WHAT.
expect() {
  local n=$1 what=$2
  shift 2
  expect_within 120 "$n" "$what" "$@"
}
# The same for a step that answers what the test just did (a click, a key)
# and comes within SECONDS unless that went unheard: else the test fails
# with WHAT then, not after the wait that only ends a hung run.
expect_within() {
  local bound=$1 n=$2 what=$3 line field
  shift 3
  line=$(state "$n" "$bound" "$what") || { echo "$line"; exit 1; }
  for field in "$@"; do
    [[ " $line " == *" $field "* ]] || fail_and_end "$what (step $n wants $field): $line"
  done
}
# Runs xdotool with the game stopped: what it sends waits for the game's
# next pump, and so for one frame tick. Each argument is one xdotool call.
burst() {
  kill -STOP "$pid"
  local call
  for call in "$@"; do
    eval "xdotool $call" || fail_and_end "xdotool $call failed"
  done
  xdotool getmouselocation >/dev/null # a round trip: the server has made every event
  kill -CONT "$pid"
}
# start NAME SCRIPT [RENDERER [full]]: the game on the script in a fresh run
# folder ($artefacts/NAME/work), its window ($wid) found and brought forward
# (bring_forward); X and Y are the window's position, WIDTH and HEIGHT its
# size: 800 x 600 in a window, the display's at full screen. The software
# renderer in a window unless the call names another (see new_run; a
# scripted game plays in a window unless Settings.xml asks for full screen).
start() {
  local renderer=${3:-SFTW} mode=${4:-window}
  work="$artefacts/$1/work"
  new_run "$work" "$renderer" "$pack" "$mode"
  printf '%s' "$2" > "$work/run/script.txt"
  (cd "$work/run" &&
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
      ENGINE_AUTOTEST="$work/run/script.txt" ENGINE_AUTOTEST_WINDOW_INPUT=1 SDL_VIDEODRIVER=x11 exec "$game" >"$work/stdout.txt" 2>"$work/stderr.txt") &
  pid=$! game_shell=$BASHPID
  wid=
  # Five minutes only end a start that hung: beside a parallel build on two
  # cores, a game's window and its software GL context once took two.
  wait_for 300 "the game's window titled Tamberwickson did not show" game_window
  bring_forward "$wid" || fail_and_end "the game's window could not be brought forward"
  state 1 >/dev/null
  window_place
  local want
  want=800x600
  display_size
  [ "$mode" = full ] && want=${screen_w}x$screen_h
  [ "${WIDTH}x${HEIGHT}" = "$want" ] || fail_and_end "the window is ${WIDTH}x${HEIGHT}, not $want"
}
game_window() {
  wid=$(xdotool search --all --pid "$pid" --name '^Tamberwickson$' 2> /dev/null | head -n 1)
  seen="no window of the game's"
  [ -n "$wid" ]
}
# bring_forward WINDOW: the window brought forward as a player's desktop
# does. Under a window manager it is activated, asked again until the
# manager has done it (a window not yet managed is not activated): the
# manager gives the focus itself, with the time of its own events. Never
# the keyboard focus set directly: that carries the server's time, later
# than the manager's, and the server would ignore every focus change the
# manager makes after it (i3 tiled a full-screen game as another program
# was activated, and the game never heard the focus go). With no manager
# the keyboard focus is all there is.
bring_forward() {
  if [ -n "${wm_pid:-}" ]; then
    wait_for 60 "the window manager did not activate the window $1" activated "$1"
  else
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  fi
}
activated() {
  active_is "$1" && return 0
  xdotool windowactivate "$1" 2>/dev/null
  active_is "$1"
}
# screen_point LX LY: where the game's point LX, LY (800 x 600) lies on the
# screen: the picture fills the window's width or height, centred, as the
# renderers lay it out at full screen (one to one in a window).
screen_point() {
  awk -v x="$1" -v y="$2" -v wx="$X" -v wy="$Y" -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
    s = w / 800 < h / 600 ? w / 800 : h / 600
    printf "%d %d", wx + (w - 800 * s) / 2 + x * s, wy + (h - 600 * s) / 2 + y * s }'
}
finish() {
  wait "$pid"
  local status=$?
  pid=
  [ "$status" = 0 ] || fail_and_end "the game ended with status $status"
}

# The menu's buttons (the demo's main panel at 262, 186; each button 220 x
# 52, the first at 28, 32 in it, one every 62 pixels down): Play, Options,
# Rules, Players, Quit.
menu_button() { echo "mousemove $(screen_point 400 $((186 + 32 + $1 * 62 + 26))) click 1"; }
# In the open options (the demo's): the "Play in a window" check box, then
# OK, clicked.
click_window_mode_and_ok() {
  eval "xdotool mousemove $(screen_point 230 340) click 1"
  sleep 0.3
  eval "xdotool mousemove $(screen_point 199 469) click 1"
}

