# shellcheck shell=bash
# What a test script needs of the machine it runs on. `missing WHAT` ends a
# script that cannot run here: skipped (status 77), but in a CI run
# (CI=true) failed with one line naming what is missing, so that a CI run
# never passes with checks left out.
missing() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: missing $*"
    exit 1
  fi
  echo "skipped: missing $*"
  exit 77
}

# need_display [COMMAND...]: an X display, and the commands the script drives
# it with.
need_display() {
  [ -n "${DISPLAY:-}" ] || missing "an X display (DISPLAY is not set)"
  local command
  for command in "$@"; do
    command -v "$command" > /dev/null || missing "the command $command"
  done
}
