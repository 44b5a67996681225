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
if [ -f build/release/demo/Tamberwickson.pak ]; then
  cp -u build/release/demo/Tamberwickson.pak "$run/Tamberwickson.pak"
fi
cd "$run"
# Without the demo content, a placeholder pack made with the engine's tools:
# the settings, an empty level list, the cursor, two splash pictures and the
# interface sounds. A pack without the settings is replaced.
if [ ! -f Tamberwickson.pak ] || ! "$bin/paktool" list Tamberwickson.pak xml/game.xml | grep -q .; then
  rm -rf placeholder && mkdir -p placeholder/xml placeholder/spr placeholder/ogg/fx && cd placeholder
  printf '<game><settings speed="1.0"/></game>\n' > xml/game.xml
  printf '<levels/>\n' > xml/levels.xml
  printf '<locales><locale lang="EN"><strings><string id="HELLO">Hello</string></strings></locale></locales>\n' \
    > Locale.xml
  "$bin/sprtool" solid cursor.png 12 18 E8B84AFF
  "$bin/sprtool" make spr/common.spr --sprite cursor cursor.png
  "$bin/sprtool" solid splash0.png 800 600 1F4E5AFF
  "$bin/sprtool" solid splash1.png 800 600 4A2E5CFF
  "$bin/sprtool" make spr/splash.spr --sprite splash0 splash0.png --sprite splash1 splash1.png
  for name in button1 button2 name window_open window_close open_door close_door scores; do
    "$bin/sndtool" make-ogg "ogg/fx/$name.ogg" 22050 1 0.1
  done
  "$bin/paktool" create ../Tamberwickson.pak xml/game.xml xml/levels.xml Locale.xml spr/common.spr \
    spr/splash.spr ogg/fx/*.ogg
  cd .. && rm -rf placeholder
fi
exec "$bin/Tamberwickson" "$@"
