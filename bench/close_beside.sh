#!/usr/bin/env bash
# Closing a large document and quitting with it, in the window program as a person runs it:
# `arbolet` with a generated XHTML page (bench/pages.py) under a virtual X display with openbox,
# this build beside an older one, taking turns.
#
#   bench/close_beside.sh BUILD OLD_BUILD [RUNS] [MEGABYTES...]
#
# Each session (bench/close_session.py) starts the program on the page (it opens in the tree)
# and waits until it is idle; an edited one then switches to the source view (Ctrl+U), has three
# keys and a burst of twenty typed in the page's title, switches back (Ctrl+U), is validated
# (Ctrl+R) and rests 7 s, each step once the program is idle (EDIT=duplicate instead has the html
# row clicked, opened, the head selected and duplicated, Ctrl+D, and rests 3 s). Then Ctrl+W
# (close) or Ctrl+Q (quit); an edited document asks, and Space answers Don't Save (where the
# question's focus starts). From the answer (the key that closes an unedited one): "gone_ms", the time until its window is no longer shown; "main_ms", the CPU time of the
# window's thread until the process is idle again (quit: until it ends); "cpu_ms", the CPU time of
# the whole process over the same time; close: "rss_5s_mb", the resident memory 5 s after the
# answer; quit: "exit_ms", the time until the process has ended. The window thread's CPU time
# from /proc/PID/task/PID/schedstat, the process's from /proc/PID/stat (10 ms ticks; ended threads
# included) and, for a quit, from its usage once it ended; idle: the whole process under 3% of a
# core over 0.5 s. RUNS (default 3) sessions of each build for each case; MEGABYTES (default 50
# 200) the pages' sizes, written once under BUILD/window_run; CASES (default "close quit") and
# EDITED (default "0 1") the cases run. Each session
# has a home and run-time folder of its own; the sessions' figures are left in
# BUILD/window_run/close_last/ (a file per case and build).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
new="$(cd "$1" && pwd)/arbolet"
old="$(cd "$2" && pwd)/arbolet"
runs="${3:-3}"
data="$(cd "$1" && pwd)/window_run"
shift 3 2>/dev/null || shift $#
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(50 200)
for b in "$new" "$old"; do [ -x "$b" ] || { echo "no $b" >&2; exit 1; }; done
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
last="$data/close_last"
rm -rf "$last"
mkdir -p "$data" "$last"
for mb in "${sizes[@]}"; do
  python3 - "$here" "$data" "$data/close$mb.xhtml" "$mb" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from pages import copy_dtd, write_xhtml
copy_dtd(sys.argv[2])
write_xhtml(sys.argv[3], int(sys.argv[4]) * 1_000_000, True, 'Window run')
PY
done

tmp="$(mktemp -d)"
# shellcheck source=virtual_display.sh
. "$here/virtual_display.sh"
trap 'stop_virtual_display; rm -rf "$tmp"' EXIT
start_virtual_display "$tmp"

# session WHO PROGRAM CASE MEGABYTES HOW EDITED
session() {
  local who="$1" program="$2" case="$3" mb="$4" how="$5" edited="$6" home out
  home="$(mktemp -d "$tmp/home.XXXXXX")"
  out="$last/$case.$who"
  printf '%s %s run %s, load %s\n' "$case" "$who" "$i" "$(cut -d' ' -f1-3 /proc/loadavg)"
  python3 "$here/close_session.py" "$program" "$data/close$mb.xhtml" "$how" "$edited" "$home" >>"$out" ||
    echo "error 1" >>"$out"
  rm -rf "$home"
}

cases=()
for mb in "${sizes[@]}"; do
  for how in ${CASES:-close quit}; do
    for edited in ${EDITED:-0 1}; do
      case="$how${mb}$([ "$edited" = 1 ] && echo _edited || echo _unedited)"
      cases+=("$case")
      for ((i = 1; i <= runs; i++)); do
        session new "$new" "$case" "$mb" "$how" "$edited"
        session old "$old" "$case" "$mb" "$how" "$edited"
      done
    done
  done
done
printf 'load at the end %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$here" "$last" "${cases[@]}" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from beside import figures, ratio, runs
folder, cases = sys.argv[2], sys.argv[3:]
print(f"{'case':20} {'figure':10} {'this build (runs)':>28} {'older build (runs)':>28} {'ratio of medians':>16}")
for case in cases:
    for key, v in figures(f"{folder}/{case}.new", f"{folder}/{case}.old").items():
        print(f"{case:20} {key:10} {runs(v['new']):>28} {runs(v['old']):>28} {ratio(v):16.2f}")
PY
