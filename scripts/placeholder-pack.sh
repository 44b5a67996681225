#!/usr/bin/env bash
# Writes the smallest data pack the game starts on, with the engine's own
# tools: the settings, an empty level list, a locale, the cursor, two splash
# pictures and the interface sounds. For runs without the demo content.
# Usage: placeholder-pack.sh BIN_DIR OUT.pak
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p xml spr ogg/fx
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
"$bin/paktool" create "$out" xml/game.xml xml/levels.xml Locale.xml spr/common.spr spr/splash.spr ogg/fx/*.ogg
