#!/usr/bin/env bash
# A picture of Tillora's test page printed on the virtual printer's paper window, taken on a
# private virtual display (no VNC, no TCP listener):
#   scripts/screenshot-paper.sh BUILD_DIR  ->  docs/screenshots/printer-sim-paper.png
set -euo pipefail

build="${1:?usage: $0 BUILD_DIR}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/screenshots"
helper="$build/tests/printer-sim/paper_window_shot"

cmake --build "$build" --target paper_window_shot -j2 >/dev/null
mkdir -p "$out"

source "$root/scripts/private-display.sh"
trap stop_private_display EXIT INT TERM
start_private_display "${DISPLAY_NUMBER:-44}"

DISPLAY=":$DISPLAY_NUM" QT_QPA_PLATFORM=xcb "$helper" "$out/printer-sim-paper.png"
echo "written: $out/printer-sim-paper.png"
