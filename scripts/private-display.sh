# Sourced by the scripts that need a window: starts a private Xvfb on the first free display
# number at or above $1 (no TCP listener) that only holders of a cookie made for this run may use,
# and sets DISPLAY_NUM, XVFB_PID and PRIVATE_DIR (mode 0700: the display's authority file, the
# programs' XDG_RUNTIME_DIR and whatever else the caller keeps there). DISPLAY, XAUTHORITY and
# XDG_RUNTIME_DIR are exported. The caller's EXIT trap stops it with stop_private_display.
#
# The cookie never appears on a command line (any local user reads those in /proc): it goes to
# xauth on standard input. The server reports through -displayfd when it listens, and the display
# is used only when the sockets clients reach belong to the server started here.
start_private_display() {
  local n=$1 answer="" got="" part tries
  PRIVATE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tillora-display.XXXXXX")
  chmod 0700 "$PRIVATE_DIR"
  mkdir -m 0700 "$PRIVATE_DIR/runtime"
  export XAUTHORITY="$PRIVATE_DIR/Xauthority" XDG_RUNTIME_DIR="$PRIVATE_DIR/runtime"
  mkfifo -m 0600 "$PRIVATE_DIR/displayfd"
  for tries in 1 2 3 4 5; do
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    # 128 random bits: without them a client is refused, whoever it runs as. printf is the
    # shell's own, od and tr see no cookie in their arguments.
    : >"$XAUTHORITY"
    { printf 'add :%s MIT-MAGIC-COOKIE-1 ' "$n"; od -An -N16 -tx1 /dev/urandom | tr -d ' \n'; echo; } |
      xauth -q -f "$XAUTHORITY" source - || { echo "xauth could not store the cookie" >&2; return 1; }
    # Opened for reading and writing, so that neither side blocks on the open.
    exec {XVFB_FD}<>"$PRIVATE_DIR/displayfd"
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -auth "$XAUTHORITY" -displayfd 3 \
      3>"$PRIVATE_DIR/displayfd" {XVFB_FD}<&- >"$PRIVATE_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    answer="" got=""
    for _ in $(seq 50); do
      part=""
      if read -r -t 0.1 -u "$XVFB_FD" part; then
        answer+=$part got=1
        break
      fi
      # The shell reads a pipe a byte at a time: a read its timer ends keeps what it had of the
      # line (a loaded machine can stop it between the 7 and the 0 of "70"), and the next read
      # brings the rest.
      answer+=$part
      kill -0 "$XVFB_PID" 2>/dev/null || break
    done
    exec {XVFB_FD}<&-
    [ -n "$got" ] && break
    # Taken in the meantime, or the server failed: the next number.
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    n=$((n + 1))
  done
  if [ -z "$got" ]; then
    echo "the virtual display did not start:" >&2
    cat "$PRIVATE_DIR/xvfb.log" >&2
    return 1
  fi
  # The server that answers on the display must be the one started here: every listening socket
  # of the display (the file in /tmp/.X11-unix and its abstract twin, which clients try first)
  # belongs to that process, and it still runs.
  local own listeners stranger=""
  own=$(find "/proc/$XVFB_PID/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n')
  listeners=$(awk -v p="/tmp/.X11-unix/X$n" '($8 == p || $8 == "@" p) && $4 == "00010000" {print $7}' \
    /proc/net/unix)
  for inode in $listeners; do
    grep -qx "$inode" <<<"$own" || stranger=$inode
  done
  if [ "$answer" != "$n" ] || [ -z "$listeners" ] || [ -n "$stranger" ] ||
    ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "the virtual display :$answer is not served by the server started here (pid" \
         "$XVFB_PID, asked for :$n)" >&2
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    return 1
  fi
  DISPLAY_NUM=$n
  export DISPLAY=":$n"
  xdpyinfo >/dev/null 2>&1 && return 0
  echo "the virtual display :$n does not answer with this run's cookie" >&2
  return 1
}

stop_private_display() {
  if [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; then wait "$XVFB_PID" 2>/dev/null || true; fi
  [ -n "${PRIVATE_DIR:-}" ] && rm -rf "$PRIVATE_DIR"
  return 0
}
