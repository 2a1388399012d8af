#!/usr/bin/env bash
# Keeps every core busy with another build of the project, from scratch and without a compiler
# cache, twice as many jobs as cores, over and over until it is stopped: the load beside which the
# test suite must still pass.
#   tools/busy-build.sh [BUILD_DIR]   (default /tmp/arbolet-busy-build)
set -u
cd "$(dirname "$0")/.."
dir=${1:-/tmp/arbolet-busy-build}
while :; do
  rm -rf "$dir"
  CCACHE_DISABLE=1 cmake -S . -B "$dir" -G Ninja -DARBOLET_TESTS=ON >/dev/null 2>&1
  CCACHE_DISABLE=1 cmake --build "$dir" -j "$(($(nproc) * 2))" >/dev/null 2>&1
done
