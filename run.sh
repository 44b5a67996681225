#!/usr/bin/env bash
# Builds the game (Release) and starts it on the demo data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF
cmake --build build/release
if [ -x build/release/bin/Tamberwickson ]; then
  exec build/release/bin/Tamberwickson "$@"
else
  echo "Built everything; the game executable does not exist yet (it comes with the application frame)."
fi
