#!/usr/bin/env bash
# Installs what building and testing Arbolet needs, when it is missing (Debian).
# Usage: tools/deps.sh [--tests]
set -euo pipefail

# w3c-sgml-lib and docbook-xml put the XHTML and DocBook DTDs in the system's XML catalogs;
# libxml2-dev is the benchmarks' peer; libzstd-dev packs the undo snapshots.
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libqt6svg6 libzstd-dev libxml2-dev w3c-sgml-lib docbook-xml)
if [ "${1:-}" = "--tests" ]; then
  pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils libpugixml-dev
         unicode-data clang libclang-rt-14-dev xvfb xauth xdotool x11-utils imagemagick openbox)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
