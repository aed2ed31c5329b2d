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

# First free display number.
n=${DISPLAY_NUMBER:-40}
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"/tmp/xvfb-shots-$n.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT INT TERM

for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$n" ] && break
  sleep 0.1
done

export DISPLAY=":$n" QT_QPA_PLATFORM=xcb
"$helper" "$out/tillora-zh.png"
"$helper" "$out/tillora-en.png" english
echo "written: $out/tillora-zh.png $out/tillora-en.png"
