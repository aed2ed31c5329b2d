# Sourced by the scripts that need a window: starts a private Xvfb on the first free display
# number at or above $1 (no TCP listener) that only holders of a cookie made for this run may use,
# and sets DISPLAY_NUM, XVFB_PID and PRIVATE_DIR (mode 0700: the display's authority file, the
# programs' XDG_RUNTIME_DIR and whatever else the caller keeps there). DISPLAY, XAUTHORITY and
# XDG_RUNTIME_DIR are exported. The caller's EXIT trap stops it with stop_private_display.
start_private_display() {
  local n=$1
  PRIVATE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tillora-display.XXXXXX")
  chmod 0700 "$PRIVATE_DIR"
  mkdir -m 0700 "$PRIVATE_DIR/runtime"
  export XAUTHORITY="$PRIVATE_DIR/Xauthority" XDG_RUNTIME_DIR="$PRIVATE_DIR/runtime"
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # 128 random bits: without them a client is refused, whoever it runs as.
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add ":$n" MIT-MAGIC-COOKIE-1 "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -auth "$XAUTHORITY" >"$PRIVATE_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  DISPLAY_NUM=$n
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the virtual display :$n did not start:" >&2
  cat "$PRIVATE_DIR/xvfb.log" >&2
  return 1
}

stop_private_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  [ -n "${PRIVATE_DIR:-}" ] && rm -rf "$PRIVATE_DIR"
  return 0
}
