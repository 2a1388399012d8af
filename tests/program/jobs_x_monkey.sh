#!/usr/bin/env bash
# A monkey at the X level for the validation jobs, by hand: the window program under a virtual X
# server and a window manager, driven with xdotool at random (fixed seed) through what meets the
# jobs: Validate in two document windows with different DTDs (one in the source view), the DTD
# menu's Clear and Save DTD Cache, DTD Matching and its OK, other menus opened and left, keys typed
# into the documents, window switches; while a client validates documents of different DTDs over
# the socket all along. The program is ended with a signal at the end. Meant for a ThreadSanitizer build: the program's reports are written to
# OUT/tsan.* and counted at the end (with the suppressions of tools/tsan.supp).
#   jobs_x_monkey.sh BUILD_DIR [EVENTS [SEED [OUT]]]
set -uo pipefail
build="$(cd "$1" && pwd)"
events="${2:-10000}"
seed="${3:-1}"
here="$(cd "$(dirname "$0")" && pwd)"
out="${4:-$(mktemp -d)}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
for tool in xvfb-run openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
for program in arbolet-window arbolet; do
  [ -x "$build/$program" ] || { echo "SKIP: $build/$program is not built"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/arbolet" "$work/d/arbolet/DTDs" "$work/docs"
cp "$here/../fixtures/app/defaults.prf" "$work/c/arbolet/Arbolet"

# Three DTDs, one reading a module the match table finds; a document for each, and one with
# CR line ends for the source view.
printf '<!ELEMENT doc (p)*>\n<!ELEMENT p (#PCDATA | i)*>\n<!ELEMENT i (#PCDATA)>\n' > "$work/docs/first.dtd"
printf '<!ENTITY %% m SYSTEM "module.ent">\n%%m;\n<!ELEMENT doc (q)*>\n' > "$work/docs/second.dtd"
printf '<!ELEMENT q (#PCDATA)>\n<!ATTLIST q n CDATA #IMPLIED>\n' > "$work/docs/module.ent"
printf '<!ELEMENT list (item+)>\n<!ELEMENT item (#PCDATA)>\n' > "$work/docs/third.dtd"
printf '<?xml version="1.0"?>\n<!DOCTYPE doc SYSTEM "first.dtd">\n<doc><p>one <i>two</i></p><p>three</p></doc>\n' \
  > "$work/docs/first.xml"
printf '<?xml version="1.0"?>\n<!DOCTYPE doc SYSTEM "second.dtd">\n<doc><q n="1">one</q><q>two</q></doc>\n' \
  > "$work/docs/second.xml"
printf '<?xml version="1.0"?>\r<!DOCTYPE list SYSTEM "third.dtd">\r<list><item>one</item></list>\r' \
  > "$work/docs/third.xml"
printf '<?xml version="1.0"?>\n<!DOCTYPE list SYSTEM "third.dtd">\n<list><item>x</item><bad/></list>\n' \
  > "$work/docs/invalid.xml"

export TSAN_OPTIONS="suppressions=$here/../../tools/tsan.supp halt_on_error=0 log_path=$out/tsan"
cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
. "$here/x_session_waits.sh"
start_wm
cd /
run_env() {
  env -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/c" XDG_DATA_HOME="$work/d" \
    XDG_CACHE_HOME="$work/k" XDG_RUNTIME_DIR="$work/r" "\$@"
}
env -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/c" XDG_DATA_HOME="$work/d" \
  XDG_CACHE_HOME="$work/k" XDG_RUNTIME_DIR="$work/r" \
  "$build/arbolet-window" "$work/docs/first.xml" "$work/docs/second.xml" "$work/docs/third.xml" \
  >"$work/out" 2>"$work/err" &
pid=\$!
. "$here/x_session_waits.sh"
shown '^third\.xml' || exit 1
settled \$pid
# The socket's client: documents of every DTD validated over and over while the person works.
(
  while kill -0 \$pid 2>/dev/null; do
    for doc in first second third invalid; do
      run_env timeout 120 "$build/arbolet" --validate "$work/docs/\$doc.xml" >/dev/null 2>&1
    done
  done
) &
client=\$!
RANDOM=$seed
sent=0
reported=0
titles=(first.xml second.xml third.xml)
to_window() {
  xdotool search --onlyvisible --name "^\$1" windowactivate 2>/dev/null || true
}
key() {
  xdotool key --delay 20 "\$@" 2>/dev/null || true
  sent=\$((sent + \$#))
}
while [ \$sent -lt $events ]; do
  kill -0 \$pid 2>/dev/null || { echo "the program ended after \$sent events"; break; }
  case \$((RANDOM % 12)) in
    0 | 1) to_window "\${titles[\$((RANDOM % 3))]}"; sent=\$((sent + 1)); key ctrl+r ;;
    2) key alt+d Up Return Return ;;          # Save DTD Cache To Disk, its message closed
    3) key alt+d Up Up Return ;;              # Clear DTD Cache In RAM
    4) key ctrl+equal; sleep 0.3; key Return ;;  # DTD Matching, then OK
    5) key ctrl+equal; sleep 0.3; key Escape ;;
    6) for m in f e n t d h w; do key alt+\$m Escape; done ;;
    7) key Down Down Right Left End Home ;;
    8) key x y z BackSpace BackSpace BackSpace ;;
    9) to_window "\${titles[\$((RANDOM % 3))]}"; sent=\$((sent + 1)) ;;
    10) key ctrl+r Escape ;;
    11) key Escape Escape ;;
  esac
  # A breath now and then (the program is never idle while the client validates).
  if [ \$((RANDOM % 20)) = 0 ]; then sleep 0.5; fi
  if [ \$((sent / 1000)) != \$((reported / 1000)) ]; then reported=\$sent; echo "\$sent events" >> "$out/progress"; fi
done
echo "\$sent events sent"
kill \$client 2>/dev/null; wait \$client 2>/dev/null
settled \$pid >/dev/null || settled \$pid
# The documents were edited: the program is ended rather than quit (Quit would ask about them).
kill -0 \$pid 2>/dev/null && echo "the program lived through them"
kill \$pid 2>/dev/null
wait \$pid
SESSION
chmod +x "$work/session.sh"
mkdir -m 700 "$work/r"
xvfb-run -a -n "${ARBOLET_XVFB_SERVER:-99}" -s "-screen 0 1280x800x24" "$work/session.sh" | tail -n 3
# What the run reached: the copies Save DTD Cache To Disk wrote.
echo "DTD cache copies saved: $(ls "$work/d/arbolet/DTDs/Cached" 2>/dev/null | tr '\n' ' ')"
reports=$(cat "$out"/tsan.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
echo "ThreadSanitizer reports: $reports (in $out)"
[ "$reports" = 0 ]
