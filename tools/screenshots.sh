#!/usr/bin/env bash
# Takes pictures of Arbolet as a person sees it: builds what is missing, starts the program
# under a virtual X display (with the files given), opens each menu of the menu bar in turn
# and saves a picture of the screen for each, then runs the screenshot tests on the same
# display so that the windows they show are taken from real windows too.
# Every picture lands in build/screenshots/.
# Usage: tools/screenshots.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ARBOLET_BUILD_DIR:-build}
shots="$build/screenshots"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DARBOLET_TESTS=ON >/dev/null
fi
cmake --build "$build" -j "${JOBS:-4}"
mkdir -p "$shots"

# The program runs with folders of its own, so the pictures do not depend on this user's
# preferences and do not change them.
home=$(mktemp -d /tmp/arbolet-shots-XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"

files=()
for f in "$@"; do files+=("$(realpath "$f")"); done

cat >"$home/take.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
build=$1 shots=$2; shift 2
snap() { sleep 0.6; import -window root "$shots/$1.png"; echo "  $shots/$1.png"; }

"$build/arbolet" "$@" &
program=$!
# The window that carries the menu bar.
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Arbolet$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The program showed no window." >&2
  kill "$program" 2>/dev/null
  exit 1
fi
snap program-start
# A message box that start-up put up (a document that cannot be shown yet) goes away.
for _ in 1 2 3; do
  box=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$window" | head -n 1 || true)
  [ -z "$box" ] && break
  xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key --clearmodifiers Return
  sleep 0.4
done

eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowactivate --sync "$window" 2>/dev/null || true
# Each menu: a click on the first title, then the arrow keys to the menu wanted (Left
# from the first reaches the last; Right from a menu whose first item opens a submenu
# would open that submenu instead).
names=(file edit new tools dtd holders windows)
for i in "${!names[@]}"; do
  xdotool mousemove $((X + 20)) $((Y + 9)) click 1
  sleep 0.3
  if [ "$i" -eq 6 ]; then
    xdotool key Left
  else
    for _ in $(seq 1 "$i"); do xdotool key Right; sleep 0.1; done
  fi
  snap "menu-$((i + 1))-${names[$i]}"
  xdotool key Escape Escape Escape
  sleep 0.2
done
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
# The windows of the screenshot tests, as real windows on this display.
QT_QPA_PLATFORM=xcb ctest --test-dir "$build" -R ScreenshotTest --output-on-failure | tail -n 3
INNER
chmod +x "$home/take.sh"

echo "Pictures:"
xvfb-run -a -s "-screen 0 1280x800x24" "$home/take.sh" "$root/$build" "$root/$shots" "${files[@]}"
