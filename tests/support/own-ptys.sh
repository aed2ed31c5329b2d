#!/bin/sh
# Runs one test program with pseudo-terminals of its own: a private devpts instance in a mount
# namespace of its own. The kernel hands a freed pty number to the next opener, so a test that
# closes its pty to make a port vanish would otherwise leave its program opening another test's
# pty, if that test ran at the same time and was given the number. Without the right to mount,
# the program runs as it is.
tty_gid=$(getent group tty | cut -d: -f3)
if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null 2>&1 &&
  unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private -- sh -c '
    if mount -t devpts -o "newinstance,ptmxmode=0666,mode=0620${1:+,gid=$1}" devpts /dev/pts; then
      mount --bind /dev/pts/ptmx /dev/ptmx || umount /dev/pts
    fi
    shift
    exec "$@"' own-ptys "$tty_gid" "$@"
fi
exec "$@"
