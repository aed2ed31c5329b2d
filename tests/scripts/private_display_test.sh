#!/usr/bin/env bash
# The private virtual display of scripts/private-display.sh: its cookie never shows on any
# command line (every local user reads those in /proc), only holders of the cookie may connect,
# and a display whose sockets some other process holds is never taken for the one started.
#   private_display_test.sh SOURCE_DIR
set -euo pipefail
root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tillora-display-test.$$.XXXXXX")
impostor=
watcher=
cleanup() {
  # A failure while the display starts must not leave the watch below running: it would keep
  # the test's output open, and the test would end only by its time limit.
  if [ -n "$watcher" ]; then touch "$work/stop"; wait "$watcher" 2>/dev/null || true; fi
  if [ -n "$impostor" ]; then kill "$impostor" 2>/dev/null; wait "$impostor" 2>/dev/null || true; fi
  stop_private_display
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=scripts/private-display.sh
source "$root/scripts/private-display.sh"

# Every command line of every process, read again and again while the display starts, and
# xauth's own arguments as it gets them (a stand-in in front of the real one).
mkdir "$work/bin"
real_xauth=$(command -v xauth)
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/xauth-args"\nexec %s "$@"\n' "$work" "$real_xauth" \
  >"$work/bin/xauth"
chmod +x "$work/bin/xauth"
watch_cmdlines() {
  while [ ! -e "$work/stop" ]; do
    cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\0' ' ' >>"$work/cmdlines" || true
  done
}
watch_cmdlines &
watcher=$!
PATH="$work/bin:$PATH" start_private_display 70 || fail "the display did not start"
cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\0' ' ' >>"$work/cmdlines" || true
touch "$work/stop"
wait "$watcher"

cookie=$(xauth -f "$XAUTHORITY" list | awk '{print $3}')
[[ "$cookie" =~ ^[0-9a-f]{32}$ ]] || fail "no 128-bit cookie in the authority file: $cookie"
[ -s "$work/xauth-args" ] || fail "xauth was not run"
if grep -q "$cookie" "$work/xauth-args"; then fail "the cookie was on xauth's command line"; fi
if grep -q "$cookie" "$work/cmdlines"; then fail "the cookie showed in /proc/*/cmdline"; fi
grep -q "Xvfb :$DISPLAY_NUM" "$work/cmdlines" || fail "the watch never saw the server's command line"

# The cookie lets a client in; without it the server refuses.
xdpyinfo >/dev/null 2>&1 || fail "a client holding the cookie is refused"
if XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1; then fail "a client without the cookie got in"; fi
first=$DISPLAY_NUM
stop_private_display
XVFB_PID=
PRIVATE_DIR=

# A server that says it is ready while another process holds the display's socket (the abstract
# one, which clients try first): refused.
n=$((first + 1))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
s.listen()
time.sleep(60)' "$n" &
impostor=$!
printf '#!/bin/sh\nn=${1#:}\necho "$n" >&3\nexec sleep 60\n' >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
sleep 0.3
if PATH="$work/bin:$PATH" start_private_display "$n" 2>"$work/err"; then
  fail "a display served by another process was taken for the one started"
fi
grep -q "is not served by the server started here" "$work/err" || fail "no clear reason: $(cat "$work/err")"
echo "private display: cookie kept off every command line, clients checked, impostor refused"
