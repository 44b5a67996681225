#!/usr/bin/env bash
# Builds a Debug configuration under AddressSanitizer and UBSan and runs every
# test, the fuzz targets' seeds among them; the e2e games and the Release
# checks run the Release build's game, demo pack and tools.
set -euo pipefail
cd "$(dirname "$0")"
# Each phase ends with a line of its wall time and the CPU time of what it
# ran (user + system, its processes and theirs), for a look at where a run's
# time goes.
phase_wall=$SECONDS phase_used=0 phase_times=$(mktemp)
trap 'rm -f "$phase_times"' EXIT
phase() {
  local used
  times > "$phase_times" # in this shell: a pipe would run it in a subshell
  used=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%.0f", s }' "$phase_times")
  echo "== phase $1: $((SECONDS - phase_wall)) s wall, $((used - phase_used)) s CPU ($(date -u +%H:%M:%S))"
  phase_wall=$SECONDS phase_used=$used
}
scripts/deps.sh

# Every C++ file keeps the house style of .clang-format.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi
phase "dependencies and format"

jobs=$(nproc)
export ENGINE_NO_MESSAGEBOX=1 ENGINE_NO_SHELL_OPEN=1 SDL_AUDIODRIVER=dummy
# Mesa's software OpenGL rasterises on one thread: a thread per core adds
# CPU time to every test that draws, not checks (a tenth of their time).
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Nothing is written outside the clone and the system's temporary folder: the
# compiler cache (unless the caller names one) and the caches of the
# libraries the tests load (fonts, shaders) stay in build/.
export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache}
export XDG_CACHE_HOME=$PWD/build/cache
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# A CI run must not pass with checks left out: what the tests need of the
# machine is there before the build starts.
if [ "${CI:-}" = "true" ]; then
  scripts/ci_prerequisites.sh
  phase "CI prerequisites"
fi

# The e2e tests play the whole game, tens of thousands of frames: too slow
# under the sanitizers, so they play the Release build (the same tree run.sh
# makes), whose tools also run the checks of the static registrations; only
# what those tests run is built. Their shots stay in build/debug/test-artefacts/.
# Both this build and the test build compile each target's sources in
# batches (ENGINE_UNITY): a build from scratch then parses the headers once
# per batch instead of once per source.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF \
      -DENGINE_UNITY=ON
cmake --build build/release -j "$jobs" --target release_checks
phase "Release build (game, pack, tools of the Release checks)"

# The fuzz targets link a replay driver in the test build: each replays its
# seeds under the sanitizers (label fuzz). Of the libFuzzer build (README's
# fuzzing command) one target is built, and its seeds replayed, so that the
# build keeps building.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target fuzz_registry
build/fuzz/bin/fuzz_registry -runs=0 fuzz/corpus/registry
phase "libFuzzer build of one target"

# CI's tree is thrown away after the run: line tables are all its
# sanitizer reports need, and cost a tenth less to build than full debug
# information.
debug_info=()
[ "${CI:-}" = "true" ] && debug_info=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON "${debug_info[@]}" \
      -DENGINE_WERROR=$werror -DENGINE_BENCH=ON -DENGINE_E2E_BUILD="$PWD/build/release" -DENGINE_UNITY=ON
cmake --build build/debug -j "$jobs"
phase "Debug sanitizer build"

# The builds' batches hide two faults until the batches shift: a source that
# lacks an #include, and two sources of a target with file-local names
# alike. CI compiles every source alone and each target's sources in one
# batch (scripts/compile_alone.sh, clang, syntax only) beside the tests, at
# the lowest priority: it runs on what the tests leave idle (the games the
# display tests play wait for their frames), and what is left of it after
# them is the next phase. Its own line says its whole cost.
status=0
alone=
if [ "${CI:-}" = "true" ]; then
  # A session and group of its own, ended with the run should the run end
  # first. setsid forks when it starts as a group's leader (a shell that
  # runs each job in a group of its own, `set -m`): -w has it wait and end
  # with the check's status, and the group to end is the one the check
  # names.
  alone_group=build/compile_alone.group
  rm -f "$alone_group"
  setsid -w sh -c 'echo $$ > "$0"; exec nice -n 19 scripts/compile_alone.sh build/alone "$1"' \
    "$alone_group" "$jobs" > build/compile_alone.log 2>&1 &
  alone=$!
  trap 'rm -f "$phase_times"; [ -s "$alone_group" ] && kill -- -"$(cat "$alone_group")" 2>/dev/null || true' EXIT
fi

# The whole suite last, so that its summary closes the run (before the
# compile-alone check's line).
# One test more than cores: the games the display tests play wait for their
# frames, and a core would idle beside them.
# The X server never resets: one that lost its last client starts afresh
# and hangs up on whoever connects meanwhile.
xvfb-run -a -s '-noreset -screen 0 1024x768x24' \
  ctest --test-dir build/debug --output-on-failure -j "$((jobs + 1))" || status=$?
phase "tests"
if [ -n "$alone" ]; then
  wait "$alone" || status=1
  cat build/compile_alone.log
  phase "compile-alone check, after the tests"
fi
exit $status
