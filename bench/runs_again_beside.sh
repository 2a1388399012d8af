#!/bin/sh
# Runs bench_runs_again of this build and of an older one in turn and prints their figures side
# by side, with the load average before and after each run.
#
#   bench/runs_again_beside.sh BUILD OLD_BUILD [RUNS] [FILTER]
#
# BUILD and OLD_BUILD are build folders holding bench/bench_runs_again. To build it for an older
# commit (whose checkout lacks the bench), put this checkout's bench/bench_runs_again.cpp,
# bench/BenchDocumentWindow.h and bench/runs_again.cmake into that checkout's bench folder and
# build the bench_runs_again target there: they use only window calls both have. RUNS (default 3) runs of each, taking
# turns; FILTER (default all) is passed as --benchmark_filter.
set -eu
new=$1/bench/bench_runs_again
old=$2/bench/bench_runs_again
runs=${3:-3}
filter=${4:-.}
for b in "$new" "$old"; do
  [ -x "$b" ] || { echo "no $b" >&2; exit 1; }
done
tmp=$(mktemp -d /tmp/runs-again-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# A home and a run-time folder of the bench's own, so that no copy of the program already running
# is reached (the bench makes its own below them too).
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
# The C library's settings `arbolet` starts the window program with (large blocks on huge pages),
# ahead of any of the caller's own.
tunables="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
i=1
while [ "$i" -le "$runs" ]; do
  for who in new old; do
    eval bin=\$$who
    printf '%s run %s, load %s\n' "$who" "$i" "$(cut -d' ' -f1-3 /proc/loadavg)"
    HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen GLIBC_TUNABLES="$tunables" \
      "$bin" --benchmark_filter="$filter" --benchmark_format=json >"$tmp/$who.$i.json" 2>/dev/null
  done
  i=$((i + 1))
done
printf 'load at the end %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$tmp" "$runs" <<'EOF'
import json, sys
tmp, runs = sys.argv[1], int(sys.argv[2])
rows = {}
for who in ("new", "old"):
    for i in range(1, runs + 1):
        for b in json.load(open(f"{tmp}/{who}.{i}.json"))["benchmarks"]:
            name = b["name"].split("/iterations")[0]
            for key, value in b.items():
                if key.endswith("_ms") or key.endswith("_mb") or key == "steps":
                    rows.setdefault((name, key), {"new": [], "old": []})[who].append(value)
print(f"{'benchmark':28} {'figure':18} {'this build (runs)':>30} {'older build (runs)':>30} {'ratio of medians':>16}")
for (name, key), v in rows.items():
    med = lambda xs: sorted(xs)[len(xs) // 2] if xs else 0
    fmt = lambda xs: " ".join(f"{x:.0f}" for x in xs)
    ratio = med(v["new"]) / med(v["old"]) if med(v["old"]) else 0
    print(f"{name:28} {key:18} {fmt(v['new']):>30} {fmt(v['old']):>30} {ratio:16.2f}")
EOF
