#!/usr/bin/env bash
# Installs the built program into a temporary prefix and starts the installed executable
# offscreen, then a moved copy of the whole prefix: each finds its data (its pictures load),
# and the desktop entry names the installed program. A lone copy of the executables, with no
# data anywhere near them, says on its error output that it cannot load its pictures; a copy
# of arbolet without the window program beside it says so and fails, while its command line
# still answers. The window program is started with its arguments and with huge pages asked of
# the C library, a setting of the caller's own for it coming after (and so winning).
# Usage: installed_program_test.sh BUILD-DIR CMAKE
set -euo pipefail
build=$1
cmake=${2:-cmake}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
for f in bin/arbolet bin/arbolet-window libexec/arbolet/libarbolet-http.so share/arbolet/data/pictures/element.svg share/arbolet/data/Entities \
  share/applications/arbolet.desktop share/icons/hicolor/scalable/apps/arbolet.svg \
  share/mime/packages/arbolet.xml; do
  [ -e "$work/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q "^Exec=\"$work/prefix/bin/arbolet\" %F$" "$work/prefix/share/applications/arbolet.desktop" ||
  { echo "the desktop entry does not name the installed program"; exit 1; }

# Starts the program at $1 in a fresh home, waits until it has started up (a second start
# hands itself over to it), stops it and leaves its error output in $2.
run() {
  local program=$1 errors=$2 home
  home=$(mktemp -d "$work/home.XXXX")
  mkdir -p "$home/run" && chmod 700 "$home/run"
  local env=(env -u ARBOLET_DATA_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen)
  "${env[@]}" "$program" >/dev/null 2>"$errors" &
  local pid=$!
  pids+=("$pid")
  local started=0
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    if [ -S "$home/run/arbolet-events.sock" ] && timeout 20 "${env[@]}" "$program" >/dev/null 2>&1; then
      started=1
      break
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$started" = 1 ] || { echo "$program did not start:"; cat "$errors"; return 1; }
}

run "$work/prefix/bin/arbolet" "$work/installed.err"
if grep -q "pictures cannot be loaded" "$work/installed.err"; then
  echo "the installed program did not find its pictures:"; cat "$work/installed.err"; exit 1
fi

mv "$work/prefix" "$work/moved"
run "$work/moved/bin/arbolet" "$work/moved.err"
if grep -q "pictures cannot be loaded" "$work/moved.err"; then
  echo "the moved installation did not find its pictures:"; cat "$work/moved.err"; exit 1
fi

mkdir "$work/alone"
cp "$work/moved/bin/arbolet" "$work/moved/bin/arbolet-window" "$work/alone/"
run "$work/alone/arbolet" "$work/alone.err"
grep -q "pictures cannot be loaded" "$work/alone.err" ||
  { echo "a program without its data said nothing:"; cat "$work/alone.err"; exit 1; }

mkdir "$work/lone"
cp "$work/moved/bin/arbolet" "$work/lone/arbolet"
printf '<?xml version="1.0"?>\n<a/>\n' >"$work/lone/doc.xml"
# A home and run-time folder of its own: a program already running for this user would otherwise
# be handed the document, and answer for the lone copy.
lone_home=$(mktemp -d "$work/home.XXXX")
mkdir -m 700 "$lone_home/run"
lone=(env HOME="$lone_home" XDG_CONFIG_HOME="$lone_home/config" XDG_DATA_HOME="$lone_home/data"
  XDG_CACHE_HOME="$lone_home/cache" XDG_RUNTIME_DIR="$lone_home/run" QT_QPA_PLATFORM=offscreen)
status=0
"${lone[@]}" "$work/lone/arbolet" "$work/lone/doc.xml" >/dev/null 2>"$work/lone.err" || status=$?
[ "$status" = 127 ] && grep -q "^arbolet: the window program $work/lone/arbolet-window cannot be started: " "$work/lone.err" ||
  { echo "arbolet without its window program did not say so ($status):"; cat "$work/lone.err"; exit 1; }
[ "$("${lone[@]}" "$work/lone/arbolet" --validate "$work/lone/doc.xml")" = well-formed ] ||
  { echo "the command line of a lone arbolet did not answer"; exit 1; }

# A stand-in window program shows what arbolet hands it.
printf '#!/bin/sh\necho "$* $GLIBC_TUNABLES"\n' >"$work/lone/arbolet-window"
chmod +x "$work/lone/arbolet-window"
[ "$(env -u GLIBC_TUNABLES "$work/lone/arbolet" one two)" = "one two glibc.malloc.hugetlb=1" ] ||
  { echo "arbolet did not start its window program with huge pages"; exit 1; }
[ "$(GLIBC_TUNABLES=glibc.malloc.hugetlb=0 "$work/lone/arbolet" doc.xml)" = \
  "doc.xml glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=0" ] ||
  { echo "arbolet did not keep the caller's settings for the C library"; exit 1; }
echo "installed program finds its data"
