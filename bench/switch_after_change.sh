#!/usr/bin/env bash
# Ctrl+U after a change in the tree, in the window program as a person runs it: `arbolet` with a
# generated XHTML page (bench/pages.py) under a virtual X display with openbox, this build beside
# an older one, taking turns.
#
#   bench/switch_after_change.sh BUILD OLD_BUILD [RUNS] [MEGABYTES]
#
# Each session starts the program on the page (it opens in the tree), waits until it is idle,
# clicks the html row, opens it (Right), selects the head (Down) and duplicates it (Ctrl+D),
# waits until idle again and 3 s more (the undo history's packing), then types Ctrl+U and waits
# until the program is idle in the source view. Figures per session: "switch_main_ms", the CPU
# time of the window's thread from Ctrl+U to idle, and "switch_ms", the time from Ctrl+U to idle
# (/proc/PID/task/*/schedstat; idle: the whole process under 3% of a core over 0.5 s). RUNS
# (default 3) sessions of each build; MEGABYTES (default 200) the page's size. The page is
# written once under BUILD/window_run. Each session has a home and run-time folder of its own.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
new="$(cd "$1" && pwd)/arbolet"
old="$(cd "$2" && pwd)/arbolet"
runs="${3:-3}"
mb="${4:-200}"
for b in "$new" "$old"; do [ -x "$b" ] || { echo "no $b" >&2; exit 1; }; done
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
data="$(cd "$1" && pwd)/window_run"
mkdir -p "$data"
page="$data/switch$mb.xhtml"
python3 - "$here" "$data" "$page" "$mb" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from pages import copy_dtd, write_xhtml
copy_dtd(sys.argv[2])
write_xhtml(sys.argv[3], int(sys.argv[4]) * 1_000_000, True, 'Window run')
PY

tmp="$(mktemp -d)"
xvfb="" wm=""
cleanup() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck source=virtual_display.sh
. "$here/virtual_display.sh"
start_virtual_display "$tmp"

session() {
  local who="$1" program="$2" home
  home="$(mktemp -d "$tmp/home.XXXXXX")"
  mkdir -p "$home/config" "$home/data" "$home/cache" "$home/run"
  chmod 700 "$home/run"
  printf '%s run %s, load %s\n' "$who" "$i" "$(cut -d' ' -f1-3 /proc/loadavg)"
  env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" NO_AT_BRIDGE=1 \
    python3 - "$program" "$page" >>"$tmp/$who" <<'PY'
import glob, os, signal, subprocess, sys, time

program, page = sys.argv[1], sys.argv[2]
p = subprocess.Popen([program, page], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                     start_new_session=True)

def cpu(main):
    if main:
        with open(f"/proc/{p.pid}/task/{p.pid}/schedstat") as f:
            return int(f.read().split()[0])
    total = 0
    for name in glob.glob(f"/proc/{p.pid}/task/*/schedstat"):
        try:
            with open(name) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total

def idle(timeout=600.0, q=0.5, share=0.03):
    """Waits until the process ran under share of a core over q seconds; the moment that
    window began."""
    start = time.monotonic()
    samples = [(start, cpu(False))]
    i = 0
    while time.monotonic() - start < timeout:
        time.sleep(0.005)
        now, c = time.monotonic(), cpu(False)
        samples.append((now, c))
        while samples[i][0] + q <= now:
            if c - samples[i][1] < share * q * 1e9:
                return samples[i][0]
            i += 1
    raise SystemExit("timeout")

def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.split()

try:
    window = None
    for _ in range(6000):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid)],
                               capture_output=True, text=True).stdout.split()
        found = [w for w in found
                 if subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True).stdout.strip()
                 == os.path.basename(page)]
        if found:
            window = found[-1]
            break
        time.sleep(0.1)
    if not window:
        raise SystemExit("no window")
    idle(q=1.5)
    xdo("windowactivate", "--sync", window)
    g = dict(kv.split("=") for kv in xdo("getwindowgeometry", "--shell", window))
    # The third row (html), its name, as openbox places the window.
    xdo("mousemove", str(int(g["X"]) + 60), str(int(g["Y"]) + 25), "click", "1")
    time.sleep(0.3)
    for key in ("Right", "Down", "ctrl+d"):
        xdo("key", key)
        time.sleep(0.3)
    idle(q=1.5)
    time.sleep(3)
    idle(q=1.5)
    main0, t0 = cpu(True), time.monotonic()
    xdo("key", "ctrl+u")
    done = idle()
    print("switch_main_ms", (cpu(True) - main0) / 1e6)
    print("switch_ms", (done - t0) * 1e3)
    if os.environ.get("SWITCH_SHOT"):
        subprocess.run(["import", "-window", "root", os.environ["SWITCH_SHOT"]])
finally:
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except OSError:
        pass
    p.wait()
PY
  rm -rf "$home"
}

for ((i = 1; i <= runs; i++)); do
  session new "$new"
  session old "$old"
done
printf 'load at the end %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$here" "$tmp" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from beside import figures, ratio, runs
print(f"{'figure':16} {'this build (runs)':>30} {'older build (runs)':>30} {'ratio of medians':>16}")
for key, v in figures(f"{sys.argv[2]}/new", f"{sys.argv[2]}/old").items():
    print(f"{key:16} {runs(v['new']):>30} {runs(v['old']):>30} {ratio(v):16.2f}")
PY
