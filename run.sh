#!/usr/bin/env bash
# Builds the game (Release) and starts it on the demo data, in build/run/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF
cmake --build build/release

# The run folder holds what an installation holds: the data pack and the
# shortcut the game requires beside it.
run=build/run
bin=$PWD/build/release/bin
mkdir -p "$run"
[ -f "$run/play.url" ] || printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' > "$run/play.url"
# The demo pack the build made (mkdemo); a newer one replaces the copy.
cp -u build/release/demo/Tamberwickson.pak "$run/Tamberwickson.pak"
cd "$run"
exec "$bin/Tamberwickson" "$@"
