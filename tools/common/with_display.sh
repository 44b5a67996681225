#!/usr/bin/env bash
# with_display.sh COMMAND...: runs the command where there is an X display;
# skipped without one (failed in a CI run).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prerequisites_lib.sh"
need_display
exec "$@"
