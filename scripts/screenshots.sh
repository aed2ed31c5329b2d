#!/usr/bin/env bash
# Pictures of Tillora's main window in Chinese and in English, taken on a private virtual display
# (no VNC, no TCP listener):
#   scripts/screenshots.sh BUILD_DIR  ->  docs/screenshots/tillora-zh.png, tillora-en.png
set -euo pipefail

build="${1:?usage: $0 BUILD_DIR}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/screenshots"
helper="$build/tests/shell/tillora_screenshot"

cmake --build "$build" --target tillora_screenshot -j2 >/dev/null
mkdir -p "$out"

source "$root/scripts/private-display.sh"
trap stop_private_display EXIT INT TERM
start_private_display "${DISPLAY_NUMBER:-40}"

export DISPLAY=":$DISPLAY_NUM" QT_QPA_PLATFORM=xcb
"$helper" "$out/tillora-zh.png"
"$helper" "$out/tillora-en.png" english
echo "written: $out/tillora-zh.png $out/tillora-en.png"
