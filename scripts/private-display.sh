# Sourced by the scripts that need a window: starts a private Xvfb on the first free display
# number at or above $1 (no TCP listener) and sets DISPLAY_NUM and XVFB_PID; the caller's EXIT
# trap stops it with stop_private_display.
start_private_display() {
  local n=$1
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"/tmp/xvfb-$n.log" 2>&1 &
  XVFB_PID=$!
  DISPLAY_NUM=$n
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the virtual display :$n did not start (see /tmp/xvfb-$n.log)" >&2
  return 1
}

stop_private_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
