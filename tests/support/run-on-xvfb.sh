#!/usr/bin/env bash
# Runs a test program on a private virtual X display (Xvfb with a cookie of its own) with Qt's X11
# platform, for the tests that read what the X server shows (the pointer's cursor).
#   run-on-xvfb.sh PROGRAM [ARGS...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/private-display.sh"
trap stop_private_display EXIT INT TERM
# Display numbers from 150 up: the scripts for people use 20 to 60.
start_private_display $((150 + $$ % 100))
QT_QPA_PLATFORM=xcb "$@"
