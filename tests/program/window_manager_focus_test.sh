#!/usr/bin/env bash
# The program under a real X server and window manager: a document opened, switched to its
# source view and back, keeps the keyboard though the viewer appears beside it; Undo and
# Save then reach the document, and the file holds its first bytes again.
#   window_manager_focus_test.sh BUILD_DIR
set -euo pipefail
build="$1"
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work="$(mktemp -d)"
# A run-time folder of its own: a program already running for this user would otherwise be
# handed the documents.
mkdir -m 700 "$work/run"
trap 'rm -rf "$work"' EXIT
here="$(cd "$(dirname "$0")" && pwd)"
printf '<?xml version="1.0"?>\n<r>\n<a>text</a>\n</r>\n' > "$work/doc.xml"
cp "$work/doc.xml" "$work/first.xml"
cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
. "$here/x_session_waits.sh"
start_wm
env -u QT_QPA_PLATFORM HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/c" XDG_DATA_HOME="$work/d" XDG_CACHE_HOME="$work/k" \
  "$build/arbolet" "$work/doc.xml" >/dev/null 2>&1 &
pid=\$!
. "$here/x_session_waits.sh"
status=0
active doc.xml || status=1
xdotool key ctrl+u; settled \$pid || status=1
xdotool key ctrl+End; xdotool type '<!--x-->'; settled \$pid || status=1
xdotool key ctrl+u; settled \$pid || status=1
active "doc.xml*" || status=1
xdotool key ctrl+z; settled \$pid || status=1
xdotool key ctrl+s; settled \$pid || status=1
active doc.xml || status=1
kill \$pid 2>/dev/null
exit \$status
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -n "${ARBOLET_XVFB_SERVER:-99}" -s "-screen 0 1280x800x24" "$work/session.sh"
cmp "$work/doc.xml" "$work/first.xml"
echo "the document kept the keyboard"
