#!/bin/sh
# A job's tree put away on the allocator alone (bench/put_away.cpp), this checkout's allocator
# beside an older commit's, taking turns, one process a run; prints each figure's medians and
# their ratio, with the load average before and after each run.
#
#   bench/put_away_beside.sh [OLD_COMMIT] [RUNS] [MIB...]
#
# OLD_COMMIT (default 23aad84) gives its src/platform/runtime/SmallBlocks.{h,cpp}; RUNS (default
# 3) runs of each; MIB (default 175 700: the trees of a 50 MB and a 200 MB page) the tree sizes.
# The program is built with g++ -O2 as the build's own objects are. "splits" counts the large
# pages of the system split during the run, from the machine's /proc/vmstat: other programs
# that ask for large pages would add theirs. BUSY=1 in the environment runs another thread of
# the process meanwhile (put_away --busy), as the window's thread is.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
old=${1:-23aad84}
runs=${2:-3}
[ $# -gt 2 ] && shift 2 || set --
sizes=${*:-175 700}
tmp=$(mktemp -d /tmp/put-away-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/old/platform/runtime"
for f in SmallBlocks.h SmallBlocks.cpp; do
  git -C "$here" show "$old:src/platform/runtime/$f" >"$tmp/old/platform/runtime/$f"
done
build() {  # build NAME INCLUDE_DIR SOURCE
  g++ -std=c++20 -O2 -DNDEBUG -pthread -I"$2" "$here/bench/put_away.cpp" "$3" -o "$tmp/put_away_$1"
}
build new "$here/src" "$here/src/platform/runtime/SmallBlocks.cpp"
build old "$tmp/old" "$tmp/old/platform/runtime/SmallBlocks.cpp"
i=1
while [ "$i" -le "$runs" ]; do
  for mib in $sizes; do
    for who in new old; do
      printf '%s run %s, %s MiB, load %s\n' "$who" "$i" "$mib" "$(cut -d' ' -f1-3 /proc/loadavg)" >&2
      "$tmp/put_away_$who" ${BUSY:+--busy} "$mib" | sed "s/^/$who /" >>"$tmp/out"
    done
  done
  i=$((i + 1))
done
printf 'load at the end %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)" >&2
python3 - "$tmp/out" "$old" <<'EOF'
import sys
rows = {}
for line in open(sys.argv[1]):
    f = line.split()
    who, rnd, mib = f[0], f[2], int(f[4])
    for key, value in zip(f[5::2], f[6::2]):
        rows.setdefault((mib, rnd, key), {"new": [], "old": []})[who].append(float(value))
med = lambda xs: sorted(xs)[len(xs) // 2] if xs else 0.0
print(f"{'MiB':>5} {'round':>5} {'figure':15} {'this build (runs)':>26} {sys.argv[2] + ' (runs)':>26} {'ratio':>7}")
for (mib, rnd, key), v in sorted(rows.items()):
    fmt = lambda xs: " ".join(f"{x:g}" for x in xs)
    ratio = f"{med(v['new']) / med(v['old']):.2f}" if med(v["old"]) else "-"
    print(f"{mib:5} {rnd:>5} {key:15} {fmt(v['new']):>26} {fmt(v['old']):>26} {ratio:>7}")
# The growth of the disposal with the tree, per build: the largest size's over the smallest's.
sizes = sorted({k[0] for k in rows})
if len(sizes) > 1:
    for who in ("new", "old"):
        for rnd in ("1", "2"):
            small = med(rows[(sizes[0], rnd, "dispose_cpu_s")][who]) + med(rows[(sizes[0], rnd, "giveback_cpu_s")][who])
            large = med(rows[(sizes[-1], rnd, "dispose_cpu_s")][who]) + med(rows[(sizes[-1], rnd, "giveback_cpu_s")][who])
            if small:
                print(f"growth {who} round {rnd}: {large / small:.1f}x from {sizes[0]} to {sizes[-1]} MiB (disposal and give-back)")
EOF
