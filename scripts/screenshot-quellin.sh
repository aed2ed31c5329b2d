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

source "$root/scripts/private-display.sh"
trap stop_private_display EXIT INT TERM
start_private_display "${DISPLAY_NUMBER:-60}"

DISPLAY=":$DISPLAY_NUM" QT_QPA_PLATFORM=xcb "$helper" "$out/quellin.png"
echo "written: $out/quellin.png"
