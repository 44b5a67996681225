#!/usr/bin/env bash
# Builds the game and the tools of the README (Release, in build/release/bin/)
# and starts the game on the demo data, in build/run/.
# It runs until its window is closed (or Ctrl+C); without a display it says
# "No graphics driver could be started." and ends with status 1.
set -euo pipefail
cd "$(dirname "$0")"
# The game reads no command-line arguments: one given here would be lost.
if [ $# -gt 0 ]; then
  echo "usage: ./run.sh (the game takes no arguments)" >&2
  exit 2
fi
scripts/deps.sh
# The compiler cache stays in the clone unless the caller names one.
export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache}
# Configured once (scripts/configure_tree.sh): again only when the tree was
# configured with other options; a tree made with another generator is
# configured afresh with Ninja, its old cache kept beside it
# (CMakeCache.txt.<generator>).
scripts/configure_tree.sh . build/release CMAKE_BUILD_TYPE:STRING=Release ENGINE_TESTS:BOOL=OFF ENGINE_BENCH:BOOL=OFF \
  ENGINE_UNITY:BOOL=ON
# The game, its pack and the tools of the README's table (nothing else:
# no tests, benchmarks or fuzz targets).
cmake --build build/release --target programs

bin=$PWD/build/release/bin
demo=build/release/demo
pack=$demo/Tamberwickson.pak
# The build makes the demo pack and page; should one be missing, mkdemo makes them.
[ -f "$pack" ] && [ -f "$demo/play.html" ] || "$bin/mkdemo" build --out "$demo"

# The run folder holds what an installation holds: the data pack, and the
# shortcut the game requires beside it, naming the page it opens on quit.
run=build/run
mkdir -p "$run"
# A newer pack or page replaces the copy.
cp -u "$pack" "$run/Tamberwickson.pak"
cp -u "$demo/play.html" "$run/play.html"
printf '[InternetShortcut]\r\nURL=file://%s/play.html\r\n' "$PWD/$run" > "$run/play.url"
cd "$run"
exec "$bin/Tamberwickson"
