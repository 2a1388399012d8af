#!/usr/bin/env bash
# Makes the desktop offer Arbolet for its files, for this user only (XDG locations, no root):
# the application entry, its icon, and the file kinds of the extensions it opens. Running it
# again changes nothing unless the program moved.
# Usage: tools/desktop-install.sh PATH-OF-THE-PROGRAM
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "$1")
data=${XDG_DATA_HOME:-$HOME/.local/share}

changed=0
# Puts the text into the file when it differs from what the file holds.
place() {
  local target=$1 text=$2
  if [ ! -f "$target" ] || [ "$(cat "$target")" != "$text" ]; then
    mkdir -p "$(dirname "$target")"
    printf '%s\n' "$text" >"$target.tmp.$$" && mv -f "$target.tmp.$$" "$target"
    changed=1
  fi
}

# The Exec line quotes the path the desktop way (a path with spaces stays one argument).
# Inside the quotes \ " ` $ take a backslash, and each backslash is doubled once more
# because the whole value is a desktop-file string.
shopt -u patsub_replacement 2>/dev/null || true
exec_path=$program
exec_path=${exec_path//\\/\\\\\\\\}
exec_path=${exec_path//\"/\\\\\"}
exec_path=${exec_path//\`/\\\\\`}
exec_path=${exec_path//\$/\\\\\$}
entry=$(cat data/desktop/arbolet.desktop.in)
place "$data/applications/arbolet.desktop" "${entry//@EXEC@/\"$exec_path\"}"
place "$data/icons/hicolor/scalable/apps/arbolet.svg" "$(cat data/desktop/arbolet.svg)"
before_mime=$changed
place "$data/mime/packages/arbolet.xml" "$(cat data/desktop/arbolet-mime.xml)"

if [ "$changed" = 1 ]; then
  if [ "$before_mime" != "$changed" ] || [ ! -f "$data/mime/mime.cache" ]; then
    command -v update-mime-database >/dev/null && update-mime-database "$data/mime" >/dev/null 2>&1 || true
  fi
  command -v update-desktop-database >/dev/null && update-desktop-database "$data/applications" >/dev/null 2>&1 || true
fi
exit 0
