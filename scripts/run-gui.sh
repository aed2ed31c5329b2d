#!/usr/bin/env bash
# Starts a program of the project in a window. With a usable display it simply runs there.
# Without one it starts a private virtual display, serves it over VNC on 127.0.0.1 only (never on
# another interface) with a password made for this run, and prints where to connect.
set -euo pipefail
program="$1"
shift || true

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # A session without a runtime folder (su, ssh -X) gets a private one: Qt would warn and fall
  # back to a shared path in /tmp.
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tillora-runtime.XXXXXX")
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
    "$program" "$@"
    exit
  fi
  exec "$program" "$@"
fi

source "$(dirname "$0")/private-display.sh"
vnc_pid=""
cleanup() {
  [ -n "$vnc_pid" ] && kill "$vnc_pid" 2>/dev/null || true
  stop_private_display
}
trap cleanup EXIT INT TERM
start_private_display "${DISPLAY_NUMBER:-20}"
n=$DISPLAY_NUM
port=$((5900 + n))

# VNC passwords are 8 characters; the file is readable by this user only (umask in a 0700 folder)
# and x11vnc reads it from there, so the password never shows on a command line.
password_file="$PRIVATE_DIR/vnc-password"
# (head closes the pipe early: tr's SIGPIPE is expected, hence the subshell without pipefail.)
(set +o pipefail && umask 077 && LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 8 >"$password_file" &&
  echo >>"$password_file")
x11vnc -display ":$n" -auth "$XAUTHORITY" -localhost -rfbport "$port" -forever -shared \
  -passwdfile "$password_file" -quiet >"$PRIVATE_DIR/x11vnc.log" 2>&1 &
vnc_pid=$!

echo "No display here: $(basename "$program") runs on a virtual display."
echo "Connect a VNC viewer to 127.0.0.1:$port (display :$n of this machine, local only;"
echo "from another machine, tunnel it: ssh -L $port:127.0.0.1:$port THIS-MACHINE)."
echo "The password for this run is in $password_file (readable by you only):"
echo "  cat $password_file"
QT_QPA_PLATFORM=xcb "$program" "$@"
