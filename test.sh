#!/usr/bin/env bash
# Installs what is missing, builds Arbolet with its tests and runs them all with CTest.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh --tests
build=${ARBOLET_BUILD_DIR:-build}
jobs=${ARBOLET_JOBS:-$(nproc)}
# Optimised as the program is, without debugging information: it only lengthens the build.
cmake -S . -B "$build" -G Ninja -DARBOLET_TESTS=ON -DARBOLET_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
