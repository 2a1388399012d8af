#!/usr/bin/env bash
# The window program under a real X server and window manager, ended the way a person ends
# it: a document validated (the message window shows the verdict), the property viewer,
# the find window and a holder palette open, then Ctrl+Q. The process must end on its own
# with status 0 and nothing on the error output, and leave a preference file with LF line
# ends and one root element. The preference file it starts from is one of an older
# version (keys at the top level, CR line ends), which must still be read: it reopens the
# holder palette.
#   quit_with_every_window_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
program="$build/arbolet-window"
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -x "$program" ] || { echo "SKIP: $program is not built"; exit 77; }
work="$(mktemp -d)"
# A run-time folder of its own: a program already running for this user would otherwise be
# handed the documents.
mkdir -m 700 "$work/run"
trap 'rm -rf "$work"' EXIT
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work/c/arbolet" "$work/d/arbolet/Holders" "$work/docs"
printf '<?xml version="1.0"?>\n<!DOCTYPE r [<!ELEMENT r (a)*><!ELEMENT a (#PCDATA)>]>\n<r>\n<a>text</a>\n</r>\n' \
  > "$work/docs/doc.xml"
printf '<?xml version="1.0"?>\n<arboletctagroot CurrGroup="A"><CustTagRoot name="bold" group="A"><b/></CustTagRoot></arboletctagroot>\n' \
  > "$work/d/arbolet/Holders/Tags.ctg"
{ cat "$here/../fixtures/app/defaults.prf"; printf '\r<openctags>\r   <ctag>Tags</ctag>\r</openctags>'; } \
  > "$work/c/arbolet/Arbolet"

cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
. "$here/x_session_waits.sh"
start_wm
cd /
env -u QT_QPA_PLATFORM HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/c" XDG_DATA_HOME="$work/d" XDG_CACHE_HOME="$work/k" \
  "$program" "$work/docs/doc.xml" >"$work/out" 2>"$work/err" &
pid=\$!
. "$here/x_session_waits.sh"
status=0
active doc.xml || status=1
shown '^Tags\$' || status=1
shown '^Property Editor\$' || status=1
xdotool key ctrl+r
shown '^Message' || status=1
xdotool search --onlyvisible --name '^doc\.xml\$' windowactivate
active doc.xml || status=1
xdotool key ctrl+f
shown '^Tree Find\$' || status=1
sleep 1
xdotool key ctrl+q
ended \$pid "$work/status"
exit \$status
SESSION
result=0
. "$here/x_session_waits.sh"
run_session "$work" || result=1
prefs="$work/c/arbolet/Arbolet"
if [ ! -s "$prefs" ]; then
  echo "no preference file was written"
  result=1
else
  if grep -q $'\r' "$prefs"; then
    echo "the preference file holds CR line ends"
    result=1
  fi
  if [ "$(head -n 1 "$prefs")" != "<arbolet-preferences>" ] || [ "$(tail -n 1 "$prefs")" != "</arbolet-preferences>" ]; then
    echo "the preference file has no root element around its keys"
    result=1
  fi
  grep -q '<ctag>Tags</ctag>' "$prefs" || { echo "the holder palette open at quit is not kept"; result=1; }
  if command -v xmllint >/dev/null && ! xmllint --noout "$prefs"; then
    echo "the preference file is not well-formed XML"
    result=1
  fi
fi
[ "$result" = 0 ] && echo "the program quit cleanly with every window open"
exit "$result"
