#!/usr/bin/env bash
# What a person meets in the window program: `arbolet-window`, started as a person starts it (by
# `arbolet`, which becomes it with its settings for the C library), beside XML Copy Editor (Debian
# package xmlcopyeditor) on generated XHTML 1.0 Strict pages, under a virtual X display.
#
#   bench/window_run.sh [BUILD_DIR] [CASE...]
#
# Cases (all but page1 and page200 by default): page1 (~1 MB, the small page the others' costs at
# rest are set beside), page9 (~8.6 MB), page10 (~10 MB), page50 (~50 MB) and page200 (~200 MB,
# written only when asked for), valid against their DTD (copied beside them), and folder (1,000
# small such pages, as in whole_run.sh), generated once under BUILD_DIR/window_run (delete the
# folder to make them again).
# Each run starts, per case, arbolet, the peer, and arbolet with Tools > Validate After Change
# turned on, in turn, each from a fresh HOME, with the page on its command line; after RUNS
# runs it prints the medians. Each session (bench/window_session.py):
#   open      launch to idle (the window is shown and the process then stays quiet, see below);
#             the window is looked for every 5 ms through the session's own X connection (its
#             process, its name and its map state), not with a started xdotool, which took tens
#             of milliseconds a look and left up to 0.1 s between looks
#   tree>src  arbolet only: Ctrl+U from the tree (where a page opens) to the source view
#   key       KEYS single letters, each PAUSE (1.2) s after the one before was done with: the
#             time from the key to the program's first drawing in its document window that
#             differs from what it drew in the pause (the caret's blinking). Keys go through
#             the XTest extension and the drawing is reported by the server's DAMAGE extension,
#             so neither polls the screen or starts a process in the measured time. With
#             Validate After Change, validation starts one second after typing stops, so the
#             key may meet it.
#   burst     BURSTS bursts of 20 letters typed at 40 a second into the page's title: the time
#             from the last letter to idle (this includes the validation after change)
#   memory    VmRSS right after opening; VmRSS once idle after the first key's typing pause
#             (the pause's undo snapshot and, with Validate After Change, its validation run);
#             then VmHWM (peak) and VmRSS after the typing
#   verdict   with Validate After Change, the last burst instead: from its last letter to the
#             verdict (the moment the program plays the verdict's sound, which it does as it
#             shows the verdict: the sound player it finds on PATH is the session's stand-in,
#             which notes the moment and plays nothing; "verdict_by worker" in a session's
#             figures when no sound came, and the last moment a thread other than the GUI
#             thread ran was taken instead), and from the verdict to the process running under
#             2% of a core over 0.5 s
#   rest      arbolet only: the CPU time of all threads at rest over REST (10) s, given per 20 s,
#             in the source view after the typing, then in the tree after the switch back (the
#             session files also give each second's and each thread's milliseconds)
#   src>tree  arbolet only: Ctrl+U back to the tree, re-reading the typed text
# The folder case opens Tools > Batch Validator in arbolet-window (started without a file),
# chooses the folder by typing its path into the folder dialog and clicks Batch Validate: the
# time from the click to idle and the peak memory, beside `arbolet --validate FOLDER/*.xhtml`
# (elapsed time and peak memory from /usr/bin/time). The peer has no batch validation.
# Idle is read from the CPU time of the process's threads (/proc/PID/task/*/schedstat, in
# nanoseconds, polled every 5 ms): idle from the first moment after which all threads run less
# than the program's own idle activity (caret blinking, timers; measured over 4.5 s first) over
# 1.5 s. A switch of view is done when the process runs under 3% of 0.5 s over 0.5 s.
#
# Environment: RUNS (default 3), KEYS (5), BURSTS (5), PAUSE (1.2), REST (10), PREV (a build folder
# of an earlier version: its arbolet, or its arbolet-window where it has no arbolet, runs the same
# sessions, beside), ARBOLET_WINDOW (the program the sessions start, default BUILD_DIR/arbolet),
# ARBOLET (the command line, default BUILD_DIR/arbolet), PEER (default xmlcopyeditor;
# PEER=none skips it; when missing and run as root it is installed with apt-get),
# WINDOW_RUN_DISPLAY (an X display number such as :74 for the virtual display; by default a
# free one), SESSION_TIMEOUT (1800 s).
# The screen is 1280x1024 with openbox; windows keep the size each program gives them.
# The machine's load average is printed before and after: these are wall-clock figures. Each
# session's own figures are left in BUILD_DIR/window_run/last/ (one file per case and program).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
shift || true
build="$(cd "$build" && pwd)"
arbolet="${ARBOLET_WINDOW:-$build/arbolet}"
arbolet_cli="${ARBOLET:-$build/arbolet}"
runs="${RUNS:-3}"
data="$build/window_run"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(page9 page10 page50 folder)
prev="${PREV:+$(cd "$PREV" && pwd)/arbolet}"
[ -z "$prev" ] || [ -x "$prev" ] || prev="${prev}-window"
[ -z "$prev" ] || [ -x "$prev" ] || { echo "no program at $prev" >&2; exit 1; }

[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (time)" >&2; exit 1; }
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (packages xvfb openbox xdotool python3)" >&2; exit 1; }
done
[ -x "$arbolet" ] || { echo "no program at $arbolet: build the arbolet target" >&2; exit 1; }
peer="${PEER:-xmlcopyeditor}"
if [ "$peer" != none ] && ! command -v "$peer" >/dev/null; then
  if [ "$peer" = xmlcopyeditor ] && [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y xmlcopyeditor >/dev/null || true
  fi
  command -v "$peer" >/dev/null || { echo "note: no $peer, measuring arbolet alone" >&2; peer=none; }
fi
[ "$peer" = none ] || peer="$(command -v "$peer")"

# Writes the pages that are missing (bench/pages.py), and the DTD beside them.
python3 - "$here" "$data" "${cases[@]}" <<'PY'
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from pages import copy_dtd, write_folder, write_xhtml
data = sys.argv[2]
copy_dtd(data)
write_xhtml(os.path.join(data, 'page1.xhtml'), 1_000_000, True, 'Window run')
write_xhtml(os.path.join(data, 'page9.xhtml'), 8_600_000, True, 'Window run')
write_xhtml(os.path.join(data, 'page10.xhtml'), 10_000_000, True, 'Window run')
write_xhtml(os.path.join(data, 'page50.xhtml'), 50_000_000, True, 'Window run')
if 'page200' in sys.argv[3:]:
    write_xhtml(os.path.join(data, 'page200.xhtml'), 200_000_000, True, 'Window run')
write_folder(os.path.join(data, 'folder'))
PY

tmp="$(mktemp -d)"
# A home and run-time folder of its own (each session has one of its own too): with the window
# program running for this user, `arbolet --validate` would hand the work to it.
mkdir -m 700 "$tmp/home" "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_DATA_HOME="$tmp/home/data" \
  XDG_CACHE_HOME="$tmp/home/cache" XDG_RUNTIME_DIR="$tmp/run"
xvfb="" wm=""
cleanup() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The virtual display and its window manager.
# shellcheck source=virtual_display.sh
. "$here/virtual_display.sh"
start_virtual_display "$tmp" "${WINDOW_RUN_DISPLAY:-}"
display="$DISPLAY"

# The first GTK program on a display probes the display's GL visuals, loading the software GL
# driver and its compiler (about 50 MB resident), and leaves what it found on the root window
# (GDK_VISUALS) for every later one, as on a desktop where some GTK program has run since
# login. The peer is started once, untimed, so that none of its measured sessions is that
# first one.
if [ "$peer" != none ]; then
  mkdir -m 700 "$tmp/prime"
  HOME="$tmp/prime" XDG_CONFIG_HOME="$tmp/prime" XDG_DATA_HOME="$tmp/prime" XDG_CACHE_HOME="$tmp/prime" \
    XDG_RUNTIME_DIR="$tmp/prime" "$peer" >/dev/null 2>&1 &
  primed=$!
  timeout 60 xdotool search --sync --onlyvisible --pid "$primed" >/dev/null 2>&1 || true
  kill "$primed" 2>/dev/null || true
  wait "$primed" 2>/dev/null || true
  rm -rf "$tmp/prime"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# session LABEL KIND PROGRAM FILE VAC: one session; appends its "name value" lines to $tmp/LABEL.
session() {
  local label="$1" kind="$2" program="$3" file="$4" vac="$5" home
  home="$(mktemp -d "$tmp/home.XXXXXX")"
  timeout "${SESSION_TIMEOUT:-1800}" python3 "$here/window_session.py" "$kind" "$program" "$file" "$vac" "$home" \
    >"$tmp/out" 2>"$tmp/err" || true
  if grep -q '^error' "$tmp/out" || ! grep -qE '^(b|to_verdict )' "$tmp/out"; then
    echo "$label: session failed: $(grep '^error' "$tmp/out" | head -1) $(tail -2 "$tmp/err")" >&2
  fi
  cat "$tmp/out" >>"$tmp/$label"
  rm -rf "$home"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $runs runs, alternating; display $display"
for ((i = 0; i < runs; i++)); do
  for c in "${cases[@]}"; do
    if [ "$c" = folder ]; then
      session folder.b batch "$arbolet" "$data/folder" 0
      [ -x "$arbolet_cli" ] || continue
      /usr/bin/time -o "$tmp/t" -f "%e %M" "$arbolet_cli" --validate "$data"/folder/*.xhtml >"$tmp/verdicts" 2>&1 || true
      if [ -n "$(cat "$tmp/verdicts")" ]; then echo "arbolet --validate: $(head -c 300 "$tmp/verdicts")" >&2; fi
      read -r secs kb <"$tmp/t"
      printf 'validate %s\nhwm_validate %s\n' "$secs" "$kb" >>"$tmp/folder.b"
      continue
    fi
    file="$data/$c.xhtml"
    [ -f "$file" ] || { echo "unknown case $c" >&2; exit 2; }
    session "$c.a" arbolet "$arbolet" "$file" 0
    [ -z "$prev" ] || session "$c.p" arbolet "$prev" "$file" 0
    [ "$peer" = none ] || session "$c.x" peer "$peer" "$file" 0
    session "$c.v" arbolet "$arbolet" "$file" 1
    [ -z "$prev" ] || session "$c.q" arbolet "$prev" "$file" 1
  done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (after)"

# med LABEL NAME: the median of NAME's values in LABEL's sessions.
med() { { grep "^$2 " "$tmp/$1" 2>/dev/null || true; } | cut -d' ' -f2 | median; }
# most LABEL NAME: the largest.
most() { { grep "^$2 " "$tmp/$1" 2>/dev/null || true; } | cut -d' ' -f2 | sort -g | tail -1 | grep . || echo nan; }
ms() { awk -v s="$1" 'BEGIN { if (s == "nan") print "-"; else printf "%.0f", s * 1000 }'; }
mb() { awk -v k="$1" 'BEGIN { if (k == "nan") print "-"; else printf "%.0f", k / 1024 }'; }
secs() { awk -v s="$1" -v f="$2" 'BEGIN { if (s == "nan") print "-"; else printf f, s }'; }

if ls "$tmp"/page*.a >/dev/null 2>&1; then
  printf '\n%-7s %-24s %7s %7s %7s %8s %8s %8s %8s %8s %9s %9s %8s %8s %8s %8s\n' case program "open s" "key ms" "max ms" \
    "burst s" "open MB" "pause MB" "peak MB" "end MB" "tree>src" "src>tree" "verdict" "v>idle" "rest src" "rest tr"
  for c in "${cases[@]}"; do
    [ "$c" != folder ] || continue
    for who in a p v q x; do
      [ -f "$tmp/$c.$who" ] || continue
      case "$who" in
        a) name="arbolet" ;;
        v) name="arbolet, validate" ;;
        p) name="previous build" ;;
        q) name="previous build, validate" ;;
        x) name="$(basename "$peer")" ;;
      esac
      printf '%-7s %-24s %7s %7s %7s %8s %8s %8s %8s %8s %9s %9s %8s %8s %8s %8s\n' "$c" "$name" \
        "$(secs "$(med "$c.$who" open)" %.2f)" "$(ms "$(med "$c.$who" key)")" "$(ms "$(most "$c.$who" key)")" \
        "$(secs "$(med "$c.$who" burst)" %.2f)" \
        "$(mb "$(med "$c.$who" rss_open)")" "$(mb "$(med "$c.$who" rss_pause)")" "$(mb "$(med "$c.$who" hwm_typed)")" \
        "$(mb "$(med "$c.$who" rss_typed)")" \
        "$(secs "$(med "$c.$who" to_source)" %.2f)" "$(secs "$(med "$c.$who" to_tree)" %.2f)" \
        "$(secs "$(med "$c.$who" to_verdict)" %.2f)" "$(secs "$(med "$c.$who" verdict_idle)" %.2f)" \
        "$(secs "$(med "$c.$who" rest_source_ms)" %.0f)" "$(secs "$(med "$c.$who" rest_tree_ms)" %.0f)"
    done
  done
  echo "(medians, but max: the slowest key; key: from the key to its drawing; burst: from the last letter"
  echo " to idle; MB: resident memory after opening, once idle after the first key's typing pause, its"
  echo " peak and its end after the typing; 'validate': Validate After Change; verdict: from the last"
  echo " letter of the last burst to the verdict, v>idle: from it to under 2% of a core; rest: CPU ms per"
  echo " 20 s at rest in the source view and in the tree)"
fi
if [ -f "$tmp/folder.b" ]; then
  printf '\nfolder of 1,000 small pages: Batch Validator %s s, peak %s MB; arbolet --validate %s s, peak %s MB\n' \
    "$(secs "$(med folder.b batch)" %.2f)" "$(mb "$(med folder.b hwm_batch)")" \
    "$(secs "$(med folder.b validate)" %.2f)" "$(mb "$(med folder.b hwm_validate)")"
fi
# Each session's own figures, for a closer look.
rm -rf "$data/last" && mkdir -p "$data/last"
for f in "$tmp"/page*.? "$tmp"/folder.b; do [ -f "$f" ] && cp "$f" "$data/last/"; done
echo "(each session's figures: $data/last/)"
