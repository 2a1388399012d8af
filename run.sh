#!/usr/bin/env bash
# Installs what is missing, builds Arbolet and starts it with the given documents.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
build=${ARBOLET_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DARBOLET_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target arbolet
exec "$build/arbolet" "$@"
