#!/usr/bin/env bash
# Builds the game (Release) and starts it on the demo data, in build/run/.
# It runs until its window is closed (or Ctrl+C); without a display it says
# "No graphics driver could be started." and ends with status 1.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# The compiler cache stays in the clone unless the caller names one.
export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF
# Only the game and what makes its pack (mkdemo and their libraries).
cmake --build build/release --target game_and_pack

bin=$PWD/build/release/bin
pack=build/release/demo/Tamberwickson.pak
# The build makes the demo pack; should it be missing, mkdemo makes it.
[ -f "$pack" ] || "$bin/mkdemo" build --out build/release/demo

# The run folder holds what an installation holds: the data pack and the
# shortcut the game requires beside it.
run=build/run
mkdir -p "$run"
[ -f "$run/play.url" ] || printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' > "$run/play.url"
# A newer pack replaces the copy.
cp -u "$pack" "$run/Tamberwickson.pak"
cd "$run"
exec "$bin/Tamberwickson" "$@"
