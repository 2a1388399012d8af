#!/usr/bin/env bash
# Installs what is missing, builds Arbolet and starts it with the given documents.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
build=${ARBOLET_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DARBOLET_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target arbolet
# The file manager offers Arbolet for its documents (this user only).
tools/desktop-install.sh "$build/arbolet" || echo "Arbolet: the desktop entry could not be installed." >&2
exec "$build/arbolet" "$@"
