#!/usr/bin/env bash
# A picture of Quellin's window, taken on a private virtual display (no VNC, no TCP listener):
#   scripts/screenshot-quellin.sh [BUILD_DIR]  ->  docs/screenshots/quellin.png
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="$root/docs/screenshots"
helper="$build/tests/quellin/quellin_screenshot"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quellin_screenshot -j2 >/dev/null
mkdir -p "$out"

# First free display number.
n=${DISPLAY_NUMBER:-60}
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"/tmp/xvfb-quellin-$n.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT INT TERM

for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done

DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$helper" "$out/quellin.png"
echo "written: $out/quellin.png"
