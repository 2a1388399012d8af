#!/usr/bin/env bash
# The window program under a real X server and window manager when another program destroys
# its windows' X windows (`xdotool windowclose`): the holder palette comes back where it was,
# and the holder chosen again from the Holders menu brings up that one palette; the document
# window comes back with its document as it was (its edit and its undo still there). Then Undo
# and Ctrl+Q: status 0, nothing on the error output, the file as it was.
#   destroyed_window_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
here="$(cd "$(dirname "$0")" && pwd)"
printf '<?xml version="1.0"?>\n<r/>\n' > "$work/one.xml"
. "$here/x_session_waits.sh"
tags_holder "$work/d"
cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
. "$here/x_session_waits.sh"
start_wm
env -u QT_QPA_PLATFORM HOME="$work" XDG_RUNTIME_DIR="$work/r" XDG_CONFIG_HOME="$work/c" XDG_DATA_HOME="$work/d" XDG_CACHE_HOME="$work/k" \
  "$build/arbolet" "$work/one.xml" >/dev/null 2>"$work/err" &
pid=\$!
status=0
holder() {
  # A click on File, five menus to the right (Holders), Up to its last entry (the holder), Return.
  xdotool mousemove 20 8 click 1; settled \$pid || status=1
  xdotool key Right Right Right Right Right; settled \$pid || status=1
  xdotool key Up; xdotool key Return; settled \$pid || status=1
}
active one.xml || status=1
settled \$pid || status=1
holder
shown '^Tags\$' || { windows_shown; status=1; }
palette=\$(xdotool search --onlyvisible --name '^Tags\$' | head -1)
xdotool windowclose "\$palette"; settled \$pid || status=1
shown '^Tags\$' || { echo "the palette did not come back"; windows_shown; status=1; }
xdotool search --onlyvisible --name '^one\.xml\$' windowactivate; active one.xml || status=1
holder
shown '^Tags\$' || { echo "the holder chosen again showed no palette"; windows_shown; status=1; }
[ "\$(xdotool search --onlyvisible --name '^Tags\$' | wc -l)" = 1 ] || { echo "more than one palette"; windows_shown; status=1; }
# An edit (the root duplicated), then the document window destroyed: it comes back edited.
xdotool search --onlyvisible --name '^one\.xml\$' windowactivate; active one.xml || status=1
xdotool key Down; xdotool key Down; settled \$pid || status=1
xdotool key ctrl+d; settled \$pid || status=1
shown '^one\.xml\*\$' || { windows_shown; status=1; }
document=\$(xdotool search --onlyvisible --name '^one\.xml\*\$' | head -1)
xdotool windowclose "\$document"; settled \$pid || status=1
shown '^one\.xml\*\$' || { echo "the document window did not come back"; windows_shown; status=1; }
xdotool search --onlyvisible --name '^one\.xml\*\$' windowactivate; active 'one.xml*' || status=1
# Its history too: Undo takes the document back to the file's text.
xdotool key ctrl+z; settled \$pid || status=1
shown '^one\.xml\$' || { echo "Undo did not bring back the unmodified document"; windows_shown; status=1; }
xdotool key ctrl+q
ended \$pid "$work/status"
exit \$status
SESSION
result=0
. "$here/x_session_waits.sh"
run_session "$work" || result=1
[ "$(cat "$work/one.xml")" = "$(printf '<?xml version="1.0"?>\n<r/>')" ] || { echo "the document was written"; result=1; }
[ "$result" = 0 ] && echo "destroyed windows came back, the palette once, the document as edited"
exit "$result"
