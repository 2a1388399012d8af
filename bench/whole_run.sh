#!/usr/bin/env bash
# Whole-process comparison of `arbolet --validate` with xmllint on generated documents.
#
#   bench/whole_run.sh [BUILD_DIR] [CASE...]
#
# Generates the documents under BUILD_DIR/whole_run (once; delete the folder to make them
# again), then runs both programs alternately RUNS times per case in this one run and prints
# the median elapsed time, the median peak resident memory and the median minor page faults
# of each, with the ratios arbolet/xmllint. Cases (all by default):
#   xhtml10-dtd    ~10 MB XHTML 1.0 Strict, validated against its DTD (copied beside it)
#   xhtml10        the same body without the DOCTYPE: well-formedness only
#   xhtml100-dtd   ~100 MB, with its DTD
#   xhtml100       ~100 MB, well-formedness only
#   dense          5,000,000 empty elements (~20 MB)
#   deep           1,000,000 nested elements
#   longtext       one 100 MB line of text in one element
#   folder         1,000 small XHTML 1.0 Strict files in one command, validated against the DTD
# Environment: RUNS (default 5), ARBOLET (the program; default BUILD_DIR/arbolet).
# The machine's load average is printed first: these are wall-clock figures.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
shift || true
build="$(cd "$build" && pwd)"
arbolet="${ARBOLET:-$build/arbolet}"
runs="${RUNS:-5}"
data="$build/whole_run"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(xhtml10-dtd xhtml10 xhtml100-dtd xhtml100 dense deep longtext folder)

command -v xmllint >/dev/null || { echo "xmllint is needed (libxml2-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (time)" >&2; exit 1; }
[ -x "$arbolet" ] || { echo "no program at $arbolet: build the arbolet target" >&2; exit 1; }

# Writes the documents that are missing (bench/pages.py), and the DTD beside them.
python3 - "$here" "$data" <<'PY'
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from pages import copy_dtd, write_folder, write_xhtml
data = sys.argv[2]
copy_dtd(data)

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
PY

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# run LABEL EXPECT CMD...: one timed run; appends "seconds kilobytes faults" to $tmp/LABEL and
# stops the script when the verdict is not the expected one (a failing run times nothing useful).
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
run() {
  local label="$1" expect="$2"
  shift 2
  local status=0
  /usr/bin/time -o "$tmp/t" -f "%e %M %R" "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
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
  tail -1 "$tmp/t" >>"$tmp/$label"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $runs runs each, alternating"
printf '%-14s %-38s %8s %9s %9s\n' case command "time s" "peak MB" faults
for c in "${cases[@]}"; do
  case "$c" in
    xhtml10-dtd | xhtml100-dtd) file="$data/$c.xhtml" valid=(--valid) expect="" ;;
    xhtml10 | xhtml100) file="$data/$c.xhtml" valid=() expect="well-formed" ;;
    dense | deep | longtext) file="$data/$c.xml" valid=() expect="well-formed" ;;
    folder) file="$data/folder/*.xhtml" valid=(--valid) expect="" ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  rm -f "$tmp/a" "$tmp/x"
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086 # the folder case's file is a pattern
    run a "$expect" "$arbolet" --validate $file
    # shellcheck disable=SC2086
    run x xmllint xmllint --noout --huge "${valid[@]}" $file
  done
  declare -A med=()
  for who in a x; do
    for col in 1 2 3; do
      med[$who$col]="$(cut -d' ' -f$col "$tmp/$who" | median)"
    done
  done
  printf '%-14s %-38s %8.2f %9.0f %9.0f\n' "$c" "arbolet --validate" "${med[a1]}" "$(echo "${med[a2]} / 1024" | bc -l)" "${med[a3]}"
  printf '%-14s %-38s %8.2f %9.0f %9.0f\n' "" "xmllint --noout --huge ${valid[*]}" "${med[x1]}" "$(echo "${med[x2]} / 1024" | bc -l)" "${med[x3]}"
  printf '%-14s %-38s %8.2f %9.2f %9.2f\n' "" "ratio arbolet/xmllint" \
    "$(echo "${med[a1]} / ${med[x1]}" | bc -l)" "$(echo "${med[a2]} / ${med[x2]}" | bc -l)" \
    "$(echo "${med[a3]} / ${med[x3]}" | bc -l)"
  unset med
done
