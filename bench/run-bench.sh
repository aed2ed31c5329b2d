#!/usr/bin/env bash
# Runs the benchmark program of build tree $1 on a private virtual display (the start-up figures
# watch windows appear there); further arguments go to the program.
set -euo pipefail
build=$1
shift
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/private-display.sh
source "$here/scripts/private-display.sh"
trap stop_private_display EXIT
start_private_display 60
"$build/bench/benchmarks" "$@"
