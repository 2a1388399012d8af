#!/usr/bin/env bash
# The window program under a real X server and window manager, driven fast from the keyboard:
# every bar menu opened by its letter and left at once for the one before it (Left, Down, a
# letter, Escape), 50 rounds over the whole bar, with no wait between the keys; then, in a
# badly-formed document's source view, Validate (Ctrl+R) and typing at once (the keys act where
# the caret was when they were typed: while the validation runs they wait and come back, and the
# verdict then selects nothing; after it they end the flash); then more typing (from the end of
# the line) and Escape while the verdict shows. The program must live through it all, every key
# typed must reach the text (the saved file is the document with them added), Escape in the
# document closes the verdict, and Ctrl+Q must end it with status 0 and nothing on the error
# output.
#   fast_keys_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
program="$build/arbolet-window"
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -x "$program" ] || { echo "SKIP: $program is not built"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work/c/arbolet" "$work/d/arbolet" "$work/docs"
# A run-time folder of its own: a program already running for this user would otherwise be
# handed the document.
mkdir -m 700 "$work/r"
# Badly formed: the second p is never closed. It opens in the source view.
printf '<?xml version="1.0"?>\n<doc>\n<p>one</p>\n<p>two\n</doc>\n' > "$work/docs/bad.xml"
cp "$work/docs/bad.xml" "$work/original.xml"
cp "$here/../fixtures/app/defaults.prf" "$work/c/arbolet/Arbolet"

# The letters of the bar's menus: File, Edit, New, Tools, DTD, Holders, Windows.
menus="f e n t d h w"
rounds=50
cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
. "$here/x_session_waits.sh"
start_wm
cd /
env -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/c" XDG_DATA_HOME="$work/d" XDG_CACHE_HOME="$work/k" \
  XDG_RUNTIME_DIR="$work/r" "$program" "$work/docs/bad.xml" >"$work/out" 2>"$work/err" &
pid=\$!
. "$here/x_session_waits.sh"
status=0
# Brings the document's window forward (asked again until the window manager does it).
to_document() {
  for _ in \$(seq 1 600); do
    xdotool search --onlyvisible --name '^bad\.xml' windowactivate 2>/dev/null
    case "\$(xdotool getactivewindow getwindowname 2>/dev/null)" in bad.xml*) return 0 ;; esac
    sleep 0.2
  done
  echo "the document's window does not come forward"
  return 1
}
active bad.xml || status=1
settled \$pid || status=1
# A click on the bar's first title gives the bar the keyboard. Then, for each menu: its letter
# opens it, Left opens the one before it (its items enabled while the keys after it wait),
# Down, a letter no item answers to, Escape twice.
xdotool mousemove 15 8 click 1 key --delay 0 Escape Escape
keys=()
for m in $menus; do keys+=(alt+\$m Left Down q Escape Escape); done
for round in \$(seq 1 $rounds); do
  xdotool key --delay 0 "\${keys[@]}"
done
if settled \$pid; then
  # On a loaded machine some of those keys never reach the program (its key log then lacks
  # them), and a menu can be left open, holding the keyboard. A click on the empty desktop
  # closes it, as it would for a person, so that the typing starts from a known state.
  xdotool mousemove 1200 780 click 1
  settled \$pid || status=1
  to_document || status=1
  # Validate, and type at once: the keys arrive while the validation runs (they then go to the
  # end of the first line, and so do the ones after the verdict) or while the error flashes (to
  # the end of the error's line).
  xdotool key --delay 0 ctrl+Home ctrl+r End x y z
  settled \$pid || status=1
  # The verdict shows beside the document and leaves it the keyboard: the next keys are typed
  # there, and Escape there closes the verdict.
  shown '^Source Error Found' || status=1
  xdotool key --delay 0 End u v w Escape
  gone '^Source Error Found' || { windows_shown; status=1; }
  settled \$pid || status=1
  to_document || status=1
  xdotool key ctrl+s
  settled \$pid || status=1
  xdotool key ctrl+q
else
  echo "the program ended while the menus were driven"
  status=1
fi
ended \$pid "$work/status"
exit \$status
SESSION
result=0
. "$here/x_session_waits.sh"
run_session "$work" || result=1
# Every key typed is in the file: the document as it was, with "xyz" and "uvw" added once each.
if [ "$(grep -o xyz "$work/docs/bad.xml" | wc -l)" != 1 ] || [ "$(grep -o uvw "$work/docs/bad.xml" | wc -l)" != 1 ] ||
  [ "$(sed 's/xyz//; s/uvw//' "$work/docs/bad.xml" | cmp - "$work/original.xml" >/dev/null && echo same)" != same ]; then
  echo "the saved document is not the document with the keys typed:"
  cat "$work/docs/bad.xml"
  result=1
fi
[ "$result" = 0 ] && echo "the program lived through the menu keys and took every key typed"
exit "$result"
