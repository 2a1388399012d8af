# Waits shared by the scripts that drive the program under an X server with xdotool
# (sourced inside the session).

# Waits until the active window's title is $1 (at most 30 s).
active() {
  for _ in $(seq 1 300); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "the active window is '$(xdotool getactivewindow getwindowname 2>/dev/null)', not '$1'"
  return 1
}

# Waits until a visible window's title matches the pattern $1 (at most 30 s).
shown() {
  for _ in $(seq 1 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window titled like '$1'"
  return 1
}
