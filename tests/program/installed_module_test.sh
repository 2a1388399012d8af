#!/usr/bin/env bash
# Installs the built program into a temporary prefix and takes its HTTP transfer module away,
# as a packaging mistake would: the build folder, which still holds a module, is named nowhere
# in the installed executables, so they look for the module only beside themselves and where
# the installation puts it, and find none.
# Usage: installed_module_test.sh BUILD-DIR CMAKE
set -euo pipefail
build=$(cd "$1" && pwd -P)
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
rm "$work/prefix/libexec/arbolet/libarbolet-http.so"
[ -e "$build/libarbolet-http.so" ] || { echo "the build folder holds no module"; exit 1; }
for program in arbolet arbolet-window; do
  # Debugging information may name the folders the sources were compiled in: the code may not.
  strip --strip-debug -o "$work/$program" "$work/prefix/bin/$program"
  if grep -a -q -F "$build" "$work/$program"; then
    echo "the installed $program names the build folder $build:"
    grep -a -o -F "$build" "$work/$program" | head -3
    exit 1
  fi
done
echo "the installed programs look for their module in the installation only"
