# Shared by the e2e scripts: a run folder as an installation holds it (the
# pack, the shortcut the game requires beside it, Settings.xml naming the
# renderer), a fresh data folder, and the game started on a script.
fail() { echo "FAIL: $*"; exit 1; }

# new_run DIR RENDERER PACK: DIR/run is the run folder, DIR/data the data.
new_run() {
  local dir=$1 renderer=$2 pack=$3
  rm -rf "$dir"
  mkdir -p "$dir/run" "$dir/data"
  cp "$pack" "$dir/run/Tamberwickson.pak"
  printf '[InternetShortcut]\r\nURL=https://example.invalid/\r\n' > "$dir/run/play.url"
  printf '<settings><graphics driver="%s" fullscreen="off"/></settings>\n' "$renderer" > "$dir/run/Settings.xml"
}

# play DIR GAME SCRIPT: runs the script; the game's status (stdout and
# stderr in DIR).
play() {
  local dir=$1 game=$2 script=$3 status=0
  printf '%s' "$script" > "$dir/run/script.txt"
  (cd "$dir/run" &&
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" ENGINE_AUTOTEST="$dir/run/script.txt" \
      SDL_VIDEODRIVER=x11 "$game" > "$dir/stdout.txt" 2> "$dir/stderr.txt") || status=$?
  return $status
}

data_folder() { echo "$1/data/Harwelkin/Tamberwickson"; }
