#!/usr/bin/env bash
# Whole-process comparison of `arbolet --validate` with xmllint on generated documents.
#
#   bench/whole_run.sh [BUILD_DIR] [CASE...]
#
# Generates the documents under BUILD_DIR/whole_run (once; delete the folder to make them
# again), then runs both programs alternately RUNS times per case in this one run and prints
# the median elapsed time, the median CPU time (user and system, of the program and of every
# process it waited for), the median peak resident memory and the median minor page faults of
# each, with the ratios arbolet/xmllint. On a loaded machine the elapsed time also counts the
# waits for a core: the CPU-time ratio is the steadier one. Cases (all by default):
#   xhtml10-dtd    ~10 MB XHTML 1.0 Strict, validated against its DTD (copied beside it)
#   xhtml10        the same body without the DOCTYPE: well-formedness only
#   xhtml100-dtd   ~100 MB, with its DTD
#   xhtml100       ~100 MB, well-formedness only
#   dense          5,000,000 empty elements (~20 MB)
#   deep           1,000,000 nested elements
#   longtext       one 100 MB line of text in one element
#   folder         1,000 small XHTML 1.0 Strict files in one command, validated against the DTD
#   perfile        284 small test documents (bench/pages.py small_document: half with a DTD, an
#                  external one or an internal subset, half without, namespaced or plain), each
#                  program started once per file as a makefile would (xmllint with --valid for
#                  those with a DTD); the time columns are milliseconds per file, and no memory
#   dtd10k, dtd20k, dtd40k
#                  a DTD of 10,000 / 20,000 / 40,000 element types, each with an attribute list
#                  that holds an ID (bench/pages.py write_dtd_ids), and a one-element document
#   catalog        200 small XHTML 1.0 Strict pages naming their DTD by public identifier and web
#                  address only, so that the DTD and its entity sets come from the system's XML
#                  catalogs; each program started once per file (the time columns are milliseconds
#                  per file)
#   docbook        200 DocBook 4.5 pages, each naming a DTD file of its own that reads 900 entities
#                  and DocBook 4.5 (through the catalogs), in one command (needs docbook-xml)
#   batch          the folder case's files through the Batch Validator window of arbolet-window
#                  (bench/window_session.py under its own virtual display with openbox: from the
#                  click on Batch Validate to idle, and the peak memory), against `arbolet
#                  --validate FOLDER/*.xhtml` (needs Xvfb, openbox, xdotool; not in the default set)
# Environment: RUNS (default 5), ARBOLET (the program; default BUILD_DIR/arbolet),
# ARBOLET_WINDOW (default BUILD_DIR/arbolet-window), WHOLE_RUN_DISPLAY (the display number of
# the batch case, by default a free one).
# The machine's load average is printed first and after each case.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
shift || true
build="$(cd "$build" && pwd)"
arbolet="${ARBOLET:-$build/arbolet}"
runs="${RUNS:-5}"
data="$build/whole_run"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(xhtml10-dtd xhtml10 xhtml100-dtd xhtml100 dense deep longtext folder perfile
                                  dtd10k dtd20k dtd40k catalog docbook)

command -v xmllint >/dev/null || { echo "xmllint is needed (libxml2-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (time)" >&2; exit 1; }
[ -x "$arbolet" ] || { echo "no program at $arbolet: build the arbolet target" >&2; exit 1; }

# Writes the documents that are missing (bench/pages.py), and the DTD beside them.
python3 - "$here" "$data" <<'PY'
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from pages import (copy_dtd, write_catalog_pages, write_docbook_pages, write_dtd_ids, write_folder,
                   write_small_mix, write_xhtml)
data = sys.argv[2]
copy_dtd(data)
for n in (10, 20, 40):
    write_dtd_ids(os.path.join(data, 'dtd%dk' % n), n * 1000)
write_catalog_pages(os.path.join(data, 'catalog'))
write_docbook_pages(os.path.join(data, 'docbook'))

write_xhtml(os.path.join(data, 'xhtml10-dtd.xhtml'), 10_000_000, True, 'Whole run')
write_xhtml(os.path.join(data, 'xhtml10.xhtml'), 10_000_000, False, 'Whole run')
write_xhtml(os.path.join(data, 'xhtml100-dtd.xhtml'), 100_000_000, True, 'Whole run')
write_xhtml(os.path.join(data, 'xhtml100.xhtml'), 100_000_000, False, 'Whole run')

def write_plain(name, parts):
    path = os.path.join(data, name)
    if os.path.exists(path):
        return
    with open(path + '.part', 'w') as f:
        for p in parts():
            f.write(p)
    os.replace(path + '.part', path)

def dense():
    yield '<?xml version="1.0"?>\n<r>'
    for _ in range(500):
        yield '<e/>' * 10000
    yield '</r>\n'
write_plain('dense.xml', dense)

def deep():
    yield '<?xml version="1.0"?>\n'
    for _ in range(100):
        yield '<d>' * 10000
    for _ in range(100):
        yield '</d>' * 10000
    yield '\n'
write_plain('deep.xml', deep)

def longtext():
    yield '<?xml version="1.0"?>\n<t>'
    line = 'All work and no play makes a long line of text. ' * 2000
    for _ in range(100_000_000 // len(line)):
        yield line
    yield '</t>\n'
write_plain('longtext.xml', longtext)

write_folder(os.path.join(data, 'folder'))
write_small_mix(os.path.join(data, 'small'))
PY

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The CPU time (user + system, seconds) the shell's waited-for processes used between two notes
# of the shell's `times` (to the millisecond, where /usr/bin/time gives hundredths). A note is
# written by the shell itself, so no process of the note's own is counted.
cpu_between() {
  awk 'function s(t) { split(t, p, "m"); return p[1] * 60 + substr(p[2], 1, length(p[2]) - 1) }
       FNR == 2 { c[FILENAME == ARGV[1]] = s($1) + s($2) } END { print c[0] - c[1] }' "$1" "$2"
}

# run LABEL EXPECT CMD...: one timed run; appends "seconds kilobytes faults cpu-seconds" to
# $tmp/LABEL and stops the script when the verdict is not the expected one (a failing run times
# nothing useful). The time is taken around /usr/bin/time to the millisecond (its own is to the
# hundredth); the CPU time counts /usr/bin/time's own, about a millisecond.
tmp="$(mktemp -d)"
# A home and run-time folder of its own: with the window program running for this user,
# `arbolet --validate` would hand the work to it and the bench would time another process.
mkdir -m 700 "$tmp/home" "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_DATA_HOME="$tmp/home/data" \
  XDG_CACHE_HOME="$tmp/home/cache" XDG_RUNTIME_DIR="$tmp/run"
run() {
  local label="$1" expect="$2"
  shift 2
  local status=0 start end
  start=$(date +%s%N)
  times >"$tmp/c0"
  /usr/bin/time -o "$tmp/t" -f "%M %R" "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
  times >"$tmp/c1"
  end=$(date +%s%N)
  if [ "$expect" = xmllint ]; then
    if [ "$status" -ne 0 ]; then
      echo "xmllint failed ($status) on $*:" >&2
      head -5 "$tmp/err" >&2
      exit 1
    fi
  elif [ "$(cat "$tmp/out")" != "$expect" ]; then
    echo "unexpected verdict from $*: $(head -c 300 "$tmp/out")" >&2
    exit 1
  fi
  echo "$(echo "($end - $start) / 1000000000" | bc -l) $(tail -1 "$tmp/t") $(cpu_between "$tmp/c0" "$tmp/c1")" >>"$tmp/$label"
}

# perfile WHO CASE: every document of the case (perfile: the small documents; catalog: the pages
# whose DTD comes from the catalogs) validated by a process of its own, arbolet's (a) or
# xmllint's (x); appends "milliseconds-per-file 0 0 cpu-milliseconds-per-file" to $tmp/WHO.
perfile() {
  local who="$1" kind="$2" f out start end n=0 files
  if [ "$kind" = perfile ]; then files=("$data"/small/*.xml); else files=("$data"/catalog/*.xhtml); fi
  start=$(date +%s%N)
  times >"$tmp/c0"
  for f in "${files[@]}"; do
    if [ "$who" = a ]; then
      out="$("$arbolet" --validate "$f")" || true
      if [ -n "$out" ] && { [ "$kind" = catalog ] || [ "$out" != well-formed ]; }; then
        echo "unexpected verdict on $f: $out" >&2
        exit 1
      fi
    elif [ "$kind" = catalog ]; then
      xmllint --noout --valid --nonet "$f" || { echo "xmllint failed on $f" >&2; exit 1; }
    elif [[ "$f" == *-dtd.xml ]]; then
      xmllint --noout --valid "$f" || { echo "xmllint failed on $f" >&2; exit 1; }
    else
      xmllint --noout "$f" || { echo "xmllint failed on $f" >&2; exit 1; }
    fi
    n=$((n + 1))
  done
  times >"$tmp/c1"
  end=$(date +%s%N)
  echo "$(echo "($end - $start) / $n / 1000000" | bc -l) 0 0 $(echo "$(cpu_between "$tmp/c0" "$tmp/c1") * 1000 / $n" | bc -l)" >>"$tmp/$who"
}

# The batch case's virtual display and window manager, started when that case is asked for.
# shellcheck source=virtual_display.sh
. "$here/virtual_display.sh"
xvfb="" wm=""
start_display() {
  local tool
  for tool in Xvfb openbox xdotool python3; do
    command -v "$tool" >/dev/null || { echo "$tool is needed for the batch case" >&2; exit 1; }
  done
  start_virtual_display "$tmp" "${WHOLE_RUN_DISPLAY:-}"
}
trap '[ -z "$wm" ] || kill "$wm" 2>/dev/null; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT

# batch: one session of the Batch Validator on the folder; appends "seconds kilobytes 0 0" to
# $tmp/a (the session's own figures are kept in $tmp/session; its CPU time is not taken: the
# display server and the driver run beside the window).
batch() {
  local home
  home="$(mktemp -d "$tmp/home.XXXXXX")"
  timeout 600 python3 "$here/window_session.py" batch "$window" "$data/folder" 0 "$home" >"$tmp/session" 2>&1 || true
  rm -rf "$home"
  if ! grep -q '^batch ' "$tmp/session"; then
    echo "batch session failed: $(head -c 300 "$tmp/session")" >&2
    exit 1
  fi
  echo "$(grep '^batch ' "$tmp/session" | cut -d' ' -f2) $(grep '^hwm_batch ' "$tmp/session" | cut -d' ' -f2) 0 0" >>"$tmp/a"
}
window="${ARBOLET_WINDOW:-$build/arbolet-window}"

# ratio COLUMN: arbolet's median of the column over xmllint's (of the case's medians, med).
ratio() { echo "${med[a$1]} / ${med[x$1]}" | bc -l; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $runs runs each, alternating"
printf '%-14s %-38s %8s %8s %9s %9s\n' case command "time s" "CPU s" "peak MB" faults
for c in "${cases[@]}"; do
  case "$c" in
    xhtml10-dtd | xhtml100-dtd) file="$data/$c.xhtml" valid=(--valid) expect="" ;;
    xhtml10 | xhtml100) file="$data/$c.xhtml" valid=() expect="well-formed" ;;
    dense | deep | longtext) file="$data/$c.xml" valid=() expect="well-formed" ;;
    folder) file="$data/folder/*.xhtml" valid=(--valid) expect="" ;;
    dtd10k | dtd20k | dtd40k) file="$data/$c.xml" valid=(--valid) expect="" ;;
    docbook)
      [ -e /usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd ] || { echo "docbook-xml is needed" >&2; exit 1; }
      file="$data/docbook/*.xml" valid=(--valid --nonet) expect="" ;;
    perfile | catalog | batch) ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  rm -f "$tmp/a" "$tmp/x"
  if [ "$c" = perfile ] || [ "$c" = catalog ]; then
    for ((i = 0; i < runs; i++)); do
      perfile a "$c"
      perfile x "$c"
    done
  elif [ "$c" = batch ]; then
    [ -x "$window" ] || { echo "no program at $window: build the arbolet-window target" >&2; exit 1; }
    [ -n "$xvfb" ] || start_display
    for ((i = 0; i < runs; i++)); do
      batch
      # shellcheck disable=SC2086 # a pattern
      run x "" "$arbolet" --validate $data/folder/*.xhtml
    done
  else
    for ((i = 0; i < runs; i++)); do
      # shellcheck disable=SC2086 # the folder case's file is a pattern
      run a "$expect" "$arbolet" --validate $file
      # shellcheck disable=SC2086
      run x xmllint xmllint --noout --huge "${valid[@]}" $file
    done
  fi
  declare -A med=()
  for who in a x; do
    for col in 1 2 3 4; do
      med[$who$col]="$(cut -d' ' -f$col "$tmp/$who" | median)"
    done
  done
  if [ "$c" = perfile ] || [ "$c" = catalog ]; then
    printf '%-14s %-38s %8.2f %8.2f %9s %9s   (ms per file)\n' "$c" "arbolet --validate FILE" "${med[a1]}" "${med[a4]}" - -
    if [ "$c" = perfile ]; then peer="xmllint --noout [--valid] FILE"; else peer="xmllint --noout --valid --nonet FILE"; fi
    printf '%-14s %-38s %8.2f %8.2f %9s %9s\n' "" "$peer" "${med[x1]}" "${med[x4]}" - -
    printf '%-14s %-38s %8.2f %8.2f %9s %9s\n' "" "ratio arbolet/xmllint" "$(ratio 1)" "$(ratio 4)" - -
  elif [ "$c" = batch ]; then
    printf '%-14s %-38s %8.2f %8s %9.0f %9s\n' "$c" "Batch Validator window" "${med[a1]}" - "$(echo "${med[a2]} / 1024" | bc -l)" -
    printf '%-14s %-38s %8.2f %8.2f %9.0f %9.0f\n' "" "arbolet --validate FOLDER/*.xhtml" "${med[x1]}" "${med[x4]}" "$(echo "${med[x2]} / 1024" | bc -l)" "${med[x3]}"
    printf '%-14s %-38s %8.2f %8s %9.2f %9s\n' "" "ratio window/command line" "$(ratio 1)" - "$(ratio 2)" -
  else
    printf '%-14s %-38s %8.3f %8.3f %9.0f %9.0f\n' "$c" "arbolet --validate" "${med[a1]}" "${med[a4]}" "$(echo "${med[a2]} / 1024" | bc -l)" "${med[a3]}"
    printf '%-14s %-38s %8.3f %8.3f %9.0f %9.0f\n' "" "xmllint --noout --huge ${valid[*]}" "${med[x1]}" "${med[x4]}" "$(echo "${med[x2]} / 1024" | bc -l)" "${med[x3]}"
    printf '%-14s %-38s %8.2f %8.2f %9.2f %9.2f\n' "" "ratio arbolet/xmllint" "$(ratio 1)" "$(ratio 4)" "$(ratio 2)" "$(ratio 3)"
  fi
  unset med
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
done
