#!/usr/bin/env bash
# The window program loses its X connection after an edit, the way a session ends under it:
# its window killed by xkill, the same while a validation's job waits, and the X server
# itself killed. Each time the program must end by itself with status 1 (no signal: nothing
# crashes on the way out), and leave the preference file as it found it (nothing is written
# from a run that broke off).
#   x_connection_lost_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
program="$build/arbolet-window"
for tool in Xvfb openbox xdotool xkill; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -x "$program" ] || { echo "SKIP: $program is not built"; exit 77; }
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/x_session_waits.sh"
work="$(mktemp -d)"
server=""
manager=""
finish() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# A crash would leave a core file of hundreds of megabytes: the status tells it anyway.
ulimit -c 0

mkdir -p "$work/docs"
printf '<?xml version="1.0"?>\n<r>\n<a>text</a>\n</r>\n' > "$work/docs/plain.xml"
# A document whose DTD is nowhere: its validation waits on its question (titled with the
# document) for as long as nobody answers, however fast the machine.
printf '<?xml version="1.0"?>\n<!DOCTYPE element0 SYSTEM "missing.dtd">\n<element0>text</element0>\n' \
  > "$work/docs/judged.xml"

# Waits until the validation's question about the missing DTD shows beside judged.xml's
# window (two visible windows of that title; at most 120 s).
question_up() {
  for _ in $(seq 1 "$x_wait_looks"); do
    [ "$(xdotool search --onlyvisible --name '^judged\.xml$' 2>/dev/null | wc -l)" -ge 2 ] && return 0
    sleep 0.1
  done
  echo "no question about the missing DTD"
  windows_shown
  return 1
}

# One run under an X server of its own: the program on plain.xml, whose source view takes an
# edit before the tree shows again; with $3 = job, judged.xml opens too and is validated, and
# the connection breaks while its job waits on its question. $2 says how it breaks: "window"
# (xkill of the edited document's window) or "server" (the X server killed).
run_case() {
  local name="$1" how="$2" job="${3:-}" dir="$work/$1" ok=0 status
  local docs=("$work/docs/plain.xml")
  [ "$job" = job ] && docs+=("$work/docs/judged.xml")
  mkdir -p "$dir/c/arbolet" "$dir/d" "$dir/k"
  mkdir -m 700 "$dir/r"
  cp "$here/../fixtures/app/defaults.prf" "$dir/c/arbolet/Arbolet"
  cp "$dir/c/arbolet/Arbolet" "$dir/prefs-before"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  server=$!
  for _ in $(seq 1 "$x_wait_looks"); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$dir/display")"
  start_wm || ok=1
  (cd / && exec env -u QT_QPA_PLATFORM HOME="$dir" XDG_CONFIG_HOME="$dir/c" XDG_DATA_HOME="$dir/d" \
    XDG_CACHE_HOME="$dir/k" XDG_RUNTIME_DIR="$dir/r" "$program" "${docs[@]}" >"$dir/out" 2>"$dir/err") &
  local pid=$!
  shown '^plain\.xml$' || ok=1
  settled "$pid" || ok=1
  xdotool search --onlyvisible --name '^plain\.xml$' windowactivate
  active plain.xml || ok=1
  xdotool key ctrl+u
  settled "$pid" || ok=1
  xdotool key ctrl+End Return ctrl+u
  shown '^plain\.xml\*$' || ok=1
  settled "$pid" || ok=1
  if [ "$job" = job ]; then
    xdotool search --onlyvisible --name '^judged\.xml$' windowactivate
    active judged.xml || ok=1
    xdotool key ctrl+r
    question_up || ok=1
  fi
  if [ "$how" = window ]; then
    xkill -id "$(xdotool search --onlyvisible --name '^plain\.xml' | head -n 1)" >/dev/null
  else
    kill "$server"
  fi
  ended "$pid" "$dir/status"
  status="$(cat "$dir/status")"
  if [ "$status" != 1 ]; then
    echo "$name: exit status $status, not 1$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))")"
    ok=1
  fi
  cmp -s "$dir/prefs-before" "$dir/c/arbolet/Arbolet" || { echo "$name: the preference file was written"; ok=1; }
  if [ "$ok" != 0 ]; then
    echo "$name: error output:"
    head -n 20 "$dir/err"
  fi
  kill "$manager" 2>/dev/null
  kill "$server" 2>/dev/null
  wait "$manager" "$server" 2>/dev/null
  manager=""
  server=""
  return $ok
}

result=0
run_case "xkill after an edit" window || result=1
run_case "xkill while a validation waits" window job || result=1
run_case "the X server killed while a validation waits" server job || result=1
[ "$result" = 0 ] && echo "the program ended with status 1 each time its display went"
exit "$result"
