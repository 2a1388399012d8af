# Sourced by the bench scripts that drive the window program: starts a virtual X display with
# openbox as its window manager.
#
#   start_virtual_display TMP [DISPLAY]
#
# TMP: a folder of the caller's for the logs; DISPLAY (such as :74): the display to start, by
# default a free one. Exports DISPLAY and sets xvfb and wm to the two processes, for the caller's
# clean-up to end (stop_virtual_display ends both).
start_virtual_display() {
  local tmp="$1" want="${2:-}"
  if [ -n "$want" ]; then
    Xvfb "$want" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    export DISPLAY="$want"
  else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$tmp/display")"
  fi
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >"$tmp/openbox.log" 2>&1 &
  wm=$!
  sleep 1
}

stop_virtual_display() {
  [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true
  [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
}
