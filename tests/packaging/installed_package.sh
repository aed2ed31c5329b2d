#!/usr/bin/env bash
# Installs the built Debian package for real, with dpkg and its maintainer scripts, into a
# throw-away root: a private mount namespace in which /usr, /etc and /var are overlays of this
# computer's own, whose changes land in a scratch folder and vanish with the namespace. Then the
# IP reset runs there end to end as another user, through the packaged command line and helper
# (tests/e2e/installed_package_test.cpp), and the package is purged again.
#   installed_package.sh BUILD_DIR VERSION TEST_PROGRAM MODULE
# MODULE: the installed path of the netlink module.
set -euo pipefail
build=$1
version=$2
program=$3
module=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() {
  [ "${CI:-}" = true ] && fail "$*"
  echo "SKIP: $*"
  exit 0
}

if [ -z "${TILLORA_THROWAWAY_ROOT:-}" ]; then
  [ "$(id -u)" = 0 ] || skip "needs root: a private mount namespace, dpkg and setcap"
  unshare --mount --propagation private true 2>/dev/null || skip "no private mount namespace here"
  grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null || skip "no overlay file system"
  exec unshare --mount --propagation private env TILLORA_THROWAWAY_ROOT=1 bash "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tillora-installed.$$.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$work/out/tillora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"
for dir in usr etc var; do
  mkdir -p "$work/$dir.upper" "$work/$dir.work"
  mount -t overlay "tillora-$dir" -o "lowerdir=/$dir,upperdir=$work/$dir.upper,workdir=$work/$dir.work" "/$dir" ||
    skip "cannot lay an overlay over /$dir"
done
getent group tillora >/dev/null && fail "this computer already has a group tillora"

DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
grep -i 'warning' "$work/dpkg.log" >&2 && fail "dpkg -i warned"
[ "$(dpkg-query -W -f '${Status}' tillora)" = "install ok installed" ] || fail "tillora is not installed"
helper=/usr/libexec/tillora/tillora-net-helper
# The helper speaks rtnetlink itself: a library it does not need would run with its capability.
readelf -d "$helper" | grep -q NEEDED || fail "readelf shows no NEEDED of $helper"
readelf -d "$helper" | grep NEEDED | grep -i libnl >&2 && fail "the installed helper needs libnl"
ldd "$helper" >"$work/ldd.log" 2>&1 || { cat "$work/ldd.log" >&2; fail "ldd $helper"; }
grep -Ei 'libnl|libQt|not found' "$work/ldd.log" >&2 && fail "the installed helper loads these"
# The programs hold the netlink libraries only while they work on the network, through the module.
for p in /usr/bin/tillora /usr/bin/tillora-cli; do
  readelf -d "$p" | grep NEEDED | grep -i libnl >&2 && fail "$p needs libnl"
  ldd "$p" >"$work/ldd.log" 2>&1 || { cat "$work/ldd.log" >&2; fail "ldd $p"; }
  grep -Ei 'libnl|not found' "$work/ldd.log" >&2 && fail "$p loads these at start"
done
ldd "$module" >"$work/ldd.log" 2>&1 || { cat "$work/ldd.log" >&2; fail "ldd $module"; }
grep -q 'libnl-route-3' "$work/ldd.log" || fail "the installed module does not load libnl-route-3"
grep 'not found' "$work/ldd.log" >&2 && fail "the installed module lacks these"

"$program" || fail "the installed package"

DEBIAN_FRONTEND=noninteractive dpkg --purge tillora >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log" >&2; fail "dpkg --purge"; }
getent group tillora >/dev/null && fail "the group tillora stays after purge"
[ ! -e /usr/libexec/tillora ] || fail "/usr/libexec/tillora stays after purge"
[ ! -e "$(dirname "$module")" ] || fail "$(dirname "$module") stays after purge"
# A group tillora made for people: the installation stops before the helper gets any right, and
# goes on once the group is gone.
addgroup --quiet --gid 1500 tillora
if DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
  fail "dpkg -i took over the user group tillora"
fi
grep -q "a group tillora already exists (gid 1500) and is no system group" "$work/dpkg.log" ||
  { cat "$work/dpkg.log" >&2; fail "no clear refusal of the user group"; }
[ "$(stat -c '%U:%G %a' "$helper")" = "root:root 755" ] || fail "the refused helper was changed"
getcap "$helper" | grep -q cap_net_admin && fail "the refused helper got the capability"
delgroup --quiet tillora
DEBIAN_FRONTEND=noninteractive dpkg --configure tillora >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg --configure after the group went"; }
[ "$(stat -c '%U:%G %a' "$helper")" = "root:tillora 750" ] || fail "helper $(stat -c '%U:%G %a' "$helper")"
DEBIAN_FRONTEND=noninteractive dpkg --purge tillora >"$work/purge.log" 2>&1 || fail "dpkg --purge"

# An administrator's override: dpkg applies it, postinst leaves it and gives no capability.
dpkg-statoverride --add root root 0700 "$helper"
DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -i with an override"; }
[ "$(stat -c '%U:%G %a' "$helper")" = "root:root 700" ] ||
  fail "the override was undone: $(stat -c '%U:%G %a' "$helper")"
getcap "$helper" | grep -q cap_net_admin && fail "the overridden helper got the capability"
DEBIAN_FRONTEND=noninteractive dpkg --purge tillora >"$work/purge.log" 2>&1 || fail "dpkg --purge"
dpkg-statoverride --remove "$helper"
echo "installed package: installed, used as a member and a stranger of its group, purged;" \
     "a user group tillora refused, an override kept"
