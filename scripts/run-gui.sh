#!/usr/bin/env bash
# Starts a program of the project in a window. With a usable display it simply runs there.
# Without one it starts a private virtual display, serves it over VNC on 127.0.0.1 only
# (never on another interface) and prints the address to point a viewer at.
set -euo pipefail
program="$1"
shift || true

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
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

x11vnc -display ":$n" -localhost -rfbport "$port" -forever -shared -nopw -quiet \
  >/tmp/x11vnc-$n.log 2>&1 &
vnc_pid=$!

echo "No display here: $(basename "$program") runs on a virtual display."
echo "Connect a VNC viewer to 127.0.0.1:$port (display :$((port - 5900)) of this machine, local only;"
echo "from another machine, tunnel it: ssh -L $port:127.0.0.1:$port THIS-MACHINE)."
DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$program" "$@"
