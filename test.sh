#!/usr/bin/env bash
# Builds a Debug configuration under AddressSanitizer and UBSan and runs every
# test, then builds the fuzz targets with clang/libFuzzer and replays their seeds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

# Every C++ file keeps the house style of .clang-format.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

jobs=$(nproc)
export ENGINE_NO_MESSAGEBOX=1 ENGINE_NO_SHELL_OPEN=1 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# The e2e tests play the whole game, tens of thousands of frames: too slow
# under the sanitizers, so they play the Release build run.sh makes (the
# same tree); their shots stay in build/debug/test-artefacts/.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF
cmake --build build/release -j "$jobs"

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON \
      -DENGINE_WERROR=$werror -DENGINE_BENCH=ON -DENGINE_E2E_BUILD="$PWD/build/release"
cmake --build build/debug -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz --no-tests=ignore

# The whole suite last, so that its summary closes the run.
xvfb-run -a -s '-screen 0 1024x768x24' \
  ctest --test-dir build/debug --output-on-failure -j "$jobs"
