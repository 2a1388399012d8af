#!/usr/bin/env bash
# The program under a real X server and window manager: a holder chosen in the Holders menu with
# Alt held opens as an XML document; after the window manager's Alt+Tab from one document to the
# other (which takes Alt's release), the holder chosen with nothing held opens as its palette.
#   alt_tab_holder_test.sh BUILD_DIR
set -euo pipefail
build="$1"
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
here="$(cd "$(dirname "$0")" && pwd)"
printf '<?xml version="1.0"?>\n<r/>\n' > "$work/one.xml"
cp "$work/one.xml" "$work/two.xml"
. "$here/x_session_waits.sh"
tags_holder "$work/d"
cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
. "$here/x_session_waits.sh"
start_wm
env -u QT_QPA_PLATFORM HOME="$work" XDG_RUNTIME_DIR="$work/r" XDG_CONFIG_HOME="$work/c" XDG_DATA_HOME="$work/d" XDG_CACHE_HOME="$work/k" \
  "$build/arbolet" "$work/one.xml" "$work/two.xml" >/dev/null 2>"$work/err" &
pid=\$!
status=0
active two.xml || status=1
settled \$pid || status=1
# Alt held: Alt+H opens the Holders menu, Up goes to its last entry (the holder), Return takes it.
xdotool keydown alt key h; settled \$pid || status=1
xdotool key Up; xdotool key Return; settled \$pid || status=1
xdotool keyup alt
active Tags.ctg || { windows_shown; status=1; }
xdotool key ctrl+w; settled \$pid || status=1
gone Tags.ctg || status=1
# Alt+Tab to the other document; then the holder with nothing held (a click on File, five
# menus to the right, Up, Return): its palette.
active two.xml || status=1
xdotool key alt+Tab
active one.xml || status=1
settled \$pid || status=1
xdotool mousemove 20 8 click 1; settled \$pid || status=1
xdotool key Right Right Right Right Right; settled \$pid || status=1
xdotool key Up; xdotool key Return; settled \$pid || status=1
shown '^Tags\$' || { windows_shown; status=1; }
if xdotool search --onlyvisible --name '^Tags\.ctg\$' >/dev/null 2>&1; then
  echo "the holder opened as a document after Alt+Tab"
  status=1
fi
kill \$pid 2>/dev/null
exit \$status
SESSION
chmod +x "$work/session.sh"
mkdir -m 700 "$work/r"
xvfb-run -a -n "${ARBOLET_XVFB_SERVER:-99}" -s "-screen 0 1280x800x24" "$work/session.sh"
echo "the holder opened as its palette once Alt was let go"
