# shellcheck shell=bash
# What the tools' end-to-end test scripts share; sourced after
# `set -euo pipefail`. The script then runs in a scratch folder, $work,
# removed at exit.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# expect WANTED COMMAND...: the command prints exactly WANTED; the first
# difference ends the test.
expect() {
  local want=$1; shift
  local got
  got=$("$@")
  [ "$got" = "$want" ] || { echo "FAIL: $* gave '$got', wanted '$want'"; exit 1; }
}
