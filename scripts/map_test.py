#!/usr/bin/env python3
"""The map of the code (docs/DEVELOPING.md, "The map") checked over every C++
source of the tree:

- includes point down: a unit includes only units on lower floors, those
  before it in its own chain (`a < b`: b may include a), and itself; the
  tests of a unit (its `tests/` folder) also testsupport/;
- SDL, X11 and POSIX headers only in engine/platform (POSIX also in the test
  programs, which start and watch processes, files and descriptors), OpenGL
  headers only in engine/graphics/ogl, and the few programs listed by name
  below that use them on purpose;
- outside the test programs (`tests/` folders, testsupport/), the
  environment is read only through engine/platform/Environment.h
  (GetEnvironment, IsEnvironmentSet, IsSwitchOn), and the engine's switches
  (ENGINE_...) are named by the names that header lists;
- the picture in docs/DEVELOPING.md is MAP below, word for word.

  map_test.py [ROOT]      checks the tree (default: this script's clone)
  map_test.py --map       prints MAP
  map_test.py --self-test plants each kind of fault in a scratch tree and
                          checks that exactly those are found

Status 0 when all holds; 1 with one line per fault otherwise.
"""
import os
import re
import subprocess
import sys

# The floors, top first. On a line, units two spaces apart are siblings
# (neither includes the other); `a < b` lets b include a. A unit is a folder
# (with its subfolders, but a deeper unit of its own) or a file;
# `x/{a,b}.h` is two files at one place.
MAP = """\
11  bench/
10  tools/  fuzz/  testsupport/
 9  game/board < game/autoplay < game/app < game/dialogs < game/screens < game/app/Main.cpp
 8  engine/app
 7  engine/controls
 6  engine/resources  engine/placeobjects
 5  sdk/place/{PlaceException,PlaceCustomPropertyValuesContainer}.h < sdk/anim < sdk/spr < sdk/map < sdk/place  engine/particles
 4  engine/graphics < engine/graphics/sftw < engine/graphics/d3d8 < engine/graphics/ogl  engine/scene  particles/
 3  engine/reflection  engine/sound  engine/input
 2  engine/core
 1  engine/platform
"""

# Folders of sources that sit under everything and include no project header:
# the sanitizers' defaults, linked into every executable.
OFF_MAP = ["cmake"]

# Where each kind of system header belongs.
HOMES = {"SDL": "engine/platform", "X11": "engine/platform", "POSIX": "engine/platform",
         "OpenGL": "engine/graphics/ogl"}

# Programs that use such headers on purpose, by name and why.
ALLOWED = {
    # Benchmarks whose baseline is SDL's own conversion, blitter or renderer
    # in the same binary, on a window or surface SDL makes for them.
    "bench/PixelsBench.cpp": {"SDL"},
    "bench/SoftwareBench.cpp": {"SDL"},
    "bench/SoftwareDevice.h": {"SDL"},
    "bench/SpritesBench.cpp": {"SDL"},
    "bench/TextBench.cpp": {"SDL"},
    # The floor under the pack reader: pread on one raw descriptor.
    "bench/FilesBench.cpp": {"POSIX"},
    # Stands in for a window manager's close button on the test X server.
    "tools/gfxprobe/CloseWindow.cpp": {"X11"},
}

POSIX_HEADERS = {
    "aio.h", "arpa/inet.h", "dirent.h", "dlfcn.h", "execinfo.h", "fcntl.h", "fnmatch.h", "ftw.h", "glob.h", "grp.h",
    "iconv.h", "langinfo.h", "libgen.h", "link.h", "malloc.h", "mqueue.h", "netdb.h", "nl_types.h", "poll.h",
    "pthread.h", "pwd.h", "regex.h", "sched.h", "search.h", "semaphore.h", "spawn.h", "strings.h", "syslog.h",
    "termios.h", "ucontext.h", "unistd.h", "utime.h", "wordexp.h",
}
POSIX_PREFIXES = ("sys/", "net/", "netinet/", "arpa/")
OPENGL_PROJECT_HEADERS = {"engine/graphics/ogl/GLHeaders.h"}

SWITCHES_HEADER = "engine/platform/Environment.h"
ENVIRONMENT_SOURCE = "engine/platform/Environment.cpp"
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".hpp", ".cc")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
GETENV = re.compile(r"\b(secure_)?getenv\s*\(")
SWITCH_LITERAL = re.compile(r'"(ENGINE_[A-Z0-9_]+)"')


def expand(token):
    """x/{a,b}.h -> [x/a.h, x/b.h]; a folder's trailing slash dropped."""
    match = re.fullmatch(r"(.*)\{([^}]*)\}(.*)", token)
    names = [match.group(1) + part + match.group(3) for part in match.group(2).split(",")] if match else [token]
    return [name.rstrip("/") for name in names]


def parse_map(text):
    """unit -> (floor, chain, rank)."""
    places = {}
    for number, line in enumerate(text.splitlines()):
        match = re.fullmatch(r"\s*(\d+)  (.*)", line)
        if not match:
            raise SystemExit(f"map_test: MAP line {number + 1} is not 'FLOOR  UNITS': {line!r}")
        floor = int(match.group(1))
        for chain, group in enumerate(re.split(r" {2,}", match.group(2).strip())):
            for rank, token in enumerate(group.split(" < ")):
                for unit in expand(token.strip()):
                    if unit in places:
                        raise SystemExit(f"map_test: {unit} is twice in MAP")
                    places[unit] = (floor, (floor, chain), rank)
    return places


def unit_of(path, places):
    """The deepest unit holding path (a file unit before its folder's)."""
    best = None
    for unit in places:
        if (path == unit or path.startswith(unit + "/")) and (best is None or len(unit) > len(best)):
            best = unit
    return best


def may_include(unit, other, places):
    if unit == other:
        return True
    floor, chain, rank = places[unit]
    other_floor, other_chain, other_rank = places[other]
    return other_floor < floor or (other_chain == chain and other_rank < rank)


def is_test_program(path):
    return "/tests/" in path or path.startswith("testsupport/")


def system_kind(header):
    if header == "SDL.h" or header.startswith(("SDL_", "SDL2/")):
        return "SDL"
    if header.startswith(("X11/", "GL/glx")):
        return "X11"
    if header.startswith(("GL/", "GLES", "EGL/", "KHR/")):
        return "OpenGL"
    if header in POSIX_HEADERS or header.startswith(POSIX_PREFIXES):
        return "POSIX"
    return None


def sources(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                                check=True, capture_output=True, text=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        listed = []
        # Outside a clone: every folder but hidden ones and build trees.
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs
                       if not d.startswith(".") and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))]
            listed += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(p for p in set(listed) if p.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, p)))


def check_file(path, text, places, faults):
    unit = unit_of(path, places)
    off_map = any(path.startswith(folder + "/") for folder in OFF_MAP)
    if unit is None and not off_map:
        faults.append(f"{path}: on no floor of the map (MAP in scripts/map_test.py)")
        return
    test = is_test_program(path)
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{path}:{number}"
        match = INCLUDE.match(line)
        if match:
            quoted, header = match.group(1) == '"', match.group(2)
            kind = system_kind(header) if not quoted else ("OpenGL" if header in OPENGL_PROJECT_HEADERS else None)
            if kind and not (unit and (unit == HOMES[kind] or unit.startswith(HOMES[kind] + "/"))) \
                    and not (kind == "POSIX" and test) and kind not in ALLOWED.get(path, ()):
                faults.append(f"{where}: {kind} header <{header}> outside {HOMES[kind]}")
            if quoted and "/" in header:
                other = unit_of(header, places)
                if off_map:
                    faults.append(f"{where}: includes {header}, but {path} is off the map")
                elif other is None:
                    faults.append(f"{where}: includes {header}, on no floor of the map")
                elif not may_include(unit, other, places) and not (test and other == "testsupport"):
                    faults.append(f"{where}: {unit} (floor {places[unit][0]}) includes {header} "
                                  f"({other}, floor {places[other][0]}): the include climbs")
            continue
        code = line.split("//")[0]
        if path != ENVIRONMENT_SOURCE and not test and GETENV.search(code):
            faults.append(f"{where}: reads the environment past engine/platform/Environment.h")
        if path != SWITCHES_HEADER and not test:
            for name in SWITCH_LITERAL.findall(code):
                faults.append(f"{where}: names the switch {name} past the names of {SWITCHES_HEADER}")


def check_picture(root, faults):
    notes = os.path.join(root, "docs", "DEVELOPING.md")
    with open(notes, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"^## The map\n.*?^```\n(.*?)^```", text, re.M | re.S)
    if not match:
        faults.append("docs/DEVELOPING.md: no picture of the floors under '## The map'")
    elif match.group(1) != MAP:
        faults.append("docs/DEVELOPING.md: the map's picture differs from MAP in scripts/map_test.py "
                      "(`scripts/map_test.py --map` prints it)")


def check_tree(root):
    places = parse_map(MAP)
    faults = []
    files = sources(root)
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            check_file(path, f.read(), places, faults)
    check_picture(root, faults)
    return files, faults


# path: (text, the lines the check must name, as "line:word of the fault")
PLANTED = {
    "engine/core/Up.cpp": ('#include "engine/core/Own.h"\n#include "game/board/Board.h"\n', ["2:climbs"]),
    "engine/reflection/Side.cpp": ('#include "engine/sound/Sample.h"\n', ["1:climbs"]),
    "engine/graphics/sftw/Back.cpp": ('#include "engine/graphics/ogl/Gl.h"\n#include "engine/graphics/Base.h"\n',
                                      ["1:climbs"]),
    "engine/graphics/ogl/Down.cpp": ('#include "engine/graphics/sftw/Soft.h"\n#include <GL/gl.h>\n', []),
    "sdk/spr/Lib.cpp": ('#include "sdk/place/PlaceException.h"\n#include "sdk/place/PlaceDoc.h"\n', ["2:climbs"]),
    "game/app/Main.cpp": ('#include "game/screens/Factory.h"\n', []),
    "game/app/App.cpp": ('#include "game/screens/Factory.h"\n', ["1:climbs"]),
    "game/dialogs/Dlg.cpp": ("#include <SDL.h>\n#include <unistd.h>\n#include <X11/Xlib.h>\n",
                             ["1:SDL", "2:POSIX", "3:X11"]),
    "game/dialogs/tests/DlgTests.cpp": ('#include <unistd.h>\n#include "testsupport/Fixture.h"\n#include <SDL.h>\n'
                                        'const char* a = std::getenv("X"); const char* b = "ENGINE_AUTOTEST";\n',
                                        ["3:SDL"]),
    "engine/core/tests/CoreTests.cpp": ('#include "engine/sound/Sample.h"\n', ["1:climbs"]),
    "engine/graphics/Draw.cpp": ('#include <GL/gl.h>\n#include "engine/graphics/ogl/GLHeaders.h"\n',
                                 ["1:OpenGL", "2:OpenGL", "2:climbs"]),
    "engine/platform/Gl.cpp": ("#include <GL/glu.h>\n#include <SDL.h>\n#include <sys/stat.h>\n", ["1:OpenGL"]),
    "engine/platform/Read.cpp": ('const char* v = std::getenv("HOME"); // getenv("X") in a comment\n'
                                 'const char* n = "ENGINE_NO_MESSAGEBOX";\n', ["1:environment", "2:ENGINE_"]),
    "engine/platform/Environment.cpp": ('const char* v = std::getenv("HOME");\n', []),
    "engine/platform/Environment.h": ('const char n[] = "ENGINE_NO_MESSAGEBOX";\n', []),
    "bench/PixelsBench.cpp": ("#include <SDL.h>\n#include <unistd.h>\n", ["2:POSIX"]),
    "cmake/Defaults.cpp": ('#include <cstddef>\n#include "engine/core/Log.h"\n', ["2:off the map"]),
    "newfolder/New.cpp": ("int x;\n", ["0:no floor"]),
}


def self_test():
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        for path, (text, _) in PLANTED.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "DEVELOPING.md"), "w", encoding="utf-8") as f:
            f.write("## The map\n\nFloors:\n\n```\n" + MAP + "```\n")
        _, faults = check_tree(root)
    expected = sorted(f"{path}:{mark}" for path, (_, marks) in PLANTED.items() for mark in marks)
    found = []
    for fault in faults:
        match = re.match(r"([^:]+)(?::(\d+))?: (.*)", fault)
        path, line, text = match.group(1), match.group(2) or "0", match.group(3)
        marks = [m for p, (_, ms) in PLANTED.items() if p == path for m in ms if m.split(":")[0] == line
                 and m.split(":", 1)[1] in text]
        found += [f"{path}:{m}" for m in marks] or [f"unexpected: {fault}"]
    if sorted(found) != expected:
        for line in sorted(set(expected) - set(found)):
            print(f"map_test self-test: not found: {line}")
        for line in sorted(set(found) - set(expected)):
            print(f"map_test self-test: {line}")
        return 1
    print(f"map_test self-test: the {len(expected)} planted faults found, and no other")
    return 0


def main(argv):
    if argv[1:] == ["--map"]:
        sys.stdout.write(MAP)
        return 0
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files, faults = check_tree(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"map_test: {len(faults)} faults in {len(files)} sources")
        return 1
    print(f"map_test: {len(files)} sources keep to the map")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
