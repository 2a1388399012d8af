# Waits shared by the scripts that drive the program under an X server with xdotool
# (sourced inside the session), and the check of the end of the run (sourced outside it).
# Every wait ends as soon as what it waits for happens; its bound only ends a run that went
# wrong, and is far beyond what a machine ten times slower than a quiet one needs (each of these
# is met in a second or two on a quiet machine; under a load of 30 on 8 cores, in tens of seconds).
# The bounds are counted in looks 0.1 s apart.
x_wait_looks=1200
x_busy_looks=3000

# Starts the window manager (its process in $manager) and waits until it has taken the screen:
# the root window names it (at most 120 s). Under load it may take far longer than a second to get
# there, and a window activated before then is never activated; a manager that ended before it
# took the screen is started again.
start_wm() {
  openbox >/dev/null 2>&1 &
  manager=$!
  if ! command -v xprop >/dev/null; then
    sleep 1
    return 0
  fi
  for _ in $(seq 1 "$x_wait_looks"); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    if ! kill -0 "$manager" 2>/dev/null; then
      openbox >/dev/null 2>&1 &
      manager=$!
    fi
    sleep 0.1
  done
  echo "no window manager took the screen"
  return 1
}

# Waits until the active window's title is $1 (at most 120 s).
active() {
  for _ in $(seq 1 "$x_wait_looks"); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "the active window is '$(xdotool getactivewindow getwindowname 2>/dev/null)', not '$1'"
  return 1
}

# Waits until a visible window's title matches the pattern $1 (at most 120 s).
shown() {
  for _ in $(seq 1 "$x_wait_looks"); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window titled like '$1'"
  return 1
}

# Waits until no visible window's title matches the pattern $1 (at most 120 s).
gone() {
  for _ in $(seq 1 "$x_wait_looks"); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "a window titled like '$1' is still shown"
  return 1
}

# Says which windows are shown, and which has the keyboard (for a run that went wrong).
windows_shown() {
  echo "windows shown:"
  xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed 's/^/  /'
  echo "active: $(xdotool getactivewindow getwindowname 2>/dev/null)"
}

# Waits until the process $1 has handled what it was given: asleep, with no CPU time used,
# over three looks 0.1 s apart (at most 300 s). A process kept from running under load is
# not asleep, so a busy machine only makes the wait longer.
settled() {
  local quiet=0 last="" now state
  for _ in $(seq 1 "$x_busy_looks"); do
    sleep 0.1
    [ -r "/proc/$1/stat" ] || return 1
    read -r state now < <(awk '{ print $3, $14 + $15 }' "/proc/$1/stat")
    if [ "$state" = S ] && [ "$now" = "$last" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 3 ] && return 0
    else
      quiet=0
    fi
    last="$now"
  done
  echo "process $1 still busy"
  return 1
}

# Waits until the process $1 ends by itself (at most 300 s; then it is killed) and writes its exit
# status to the file $2.
ended() {
  for _ in $(seq 1 "$x_busy_looks"); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    echo "the program did not end by itself"
    windows_shown
    kill "$1"
  fi
  wait "$1"
  echo $? > "$2"
}

# Outside the session: whether the run ended with status 0 (in the file $1) and wrote nothing on
# its error output (the file $2); says what went wrong otherwise.
ended_cleanly() {
  local status ok=0
  status="$(cat "$1" 2>/dev/null || echo none)"
  if [ "$status" != 0 ]; then
    echo "exit status $status, not 0"
    ok=1
  fi
  if [ -s "$2" ]; then
    echo "the error output is not empty:"
    head -n 40 "$2"
    ok=1
  fi
  return $ok
}

# Outside the session: runs the session script $1/session.sh under a virtual X server, with the
# run-time folder $1/r, then checks the end of the run (status in $1/status, error output in
# $1/err). The first server number tried can be moved off a display in use (-a takes the next
# free one).
run_session() {
  local ok=0
  chmod +x "$1/session.sh"
  [ -d "$1/r" ] || mkdir -m 700 "$1/r"
  xvfb-run -a -n "${ARBOLET_XVFB_SERVER:-99}" -s "-screen 0 1280x800x24" "$1/session.sh" || ok=1
  ended_cleanly "$1/status" "$1/err" || ok=1
  return $ok
}

# Outside the session: writes the holder file Tags.ctg (group A, one entry, "bold") into the data
# folder $1 (XDG_DATA_HOME) of a run.
tags_holder() {
  mkdir -p "$1/arbolet/Holders"
  printf '<?xml version="1.0"?>\n<arboletctagroot CurrGroup="A"><CustTagRoot name="bold" group="A"><b/></CustTagRoot></arboletctagroot>\n' \
    > "$1/arbolet/Holders/Tags.ctg"
}
