#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it with dpkg-deb: its fields and
# dependencies, every file and its owner, stripped programs, and maintainer scripts that give the
# network helper its group, mode and capability (and skip cleanly when it is absent).
#   package_contents.sh BUILD_DIR WITH_HELPER(0|1) VERSION LINTIAN(0|1) MODULE
# MODULE: the installed path of the netlink module (/usr/lib/.../tillora/libtillora-netlink.so).
set -euo pipefail
build=$1
with_helper=$2
version=$3
run_lintian=$4
module=${5#/}
work=$(mktemp -d "${TMPDIR:-/tmp}/tillora-package.$$.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$work/out/tillora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls -R "$work/out" >&2; fail "no $deb"; }

[ "$(dpkg-deb -f "$deb" Package)" = tillora ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libnl-3-200 libnl-route-3-200 libudev1 \
  adduser libcap2-bin; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
grep -q gtest <<<"$depends" && fail "Depends names a test library: $depends"

# Every file, owned by root, and nothing else.
expected=(
  usr/bin/tillora usr/bin/quellin usr/bin/tillora-cli
  usr/share/bash-completion/completions/tillora-cli
  usr/share/applications/org.tillora.Tillora.desktop usr/share/applications/org.tillora.Quellin.desktop
  usr/share/metainfo/org.tillora.Tillora.metainfo.xml usr/share/metainfo/org.tillora.Quellin.metainfo.xml
  usr/share/man/man1/tillora.1.gz usr/share/man/man1/quellin.1.gz usr/share/man/man1/tillora-cli.1.gz
  usr/share/doc/tillora/copyright usr/share/doc/tillora/changelog.gz
  "$module"
)
for s in 16 22 24 32 48 64 128 256; do
  for id in org.tillora.Tillora org.tillora.Quellin; do
    expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png")
  done
done
[ "$with_helper" = 1 ] && expected+=(usr/libexec/tillora/tillora-net-helper)
dpkg-deb -c "$deb" >"$work/contents"
diff <(printf '%s\n' "${expected[@]}" | sort) \
  <(awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' "$work/contents" | sort) ||
  fail "package files differ from the expected ones (< expected, > packaged)"
awk '$2 != "root/root" {print; bad=1} END {exit bad}' "$work/contents" || fail "files not owned by root"

dpkg-deb -x "$deb" "$work/root"
for p in usr/bin/tillora usr/bin/quellin usr/bin/tillora-cli "$module"; do
  file -b "$work/root/$p" | grep -q ', stripped' || fail "$p is not stripped"
done
[ "$(awk -v m="./$module" '$6 == m {print $1}' "$work/contents")" = "-rw-r--r--" ] ||
  fail "$module is not mode 644 in the package"
# The packaged programs carry no path of the build tree and no other prefix than the package's.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
build_dir=$(cd "$build" && pwd -P)
# LINTIAN is 1 for a build that is shipped; a sanitizer build records its source files' paths.
if [ "$run_lintian" = 1 ]; then
  while IFS= read -r -d '' f; do
    for dir in "$source_dir" "$build_dir" /usr/local; do
      if strings -a "$f" | grep -F -- "$dir"; then fail "${f#"$work/root/"} holds the path $dir"; fi
    done
  done < <(find "$work/root" -type f -print0)
fi

# Maintainer scripts.
dpkg-deb -e "$deb" "$work/control"
for s in postinst postrm md5sums; do [ -f "$work/control/$s" ] || fail "no $s"; done
for s in postinst postrm; do
  [ "$(stat -c %a "$work/control/$s")" = 755 ] || fail "$s mode $(stat -c %a "$work/control/$s")"
  sh -n "$work/control/$s" || fail "$s is no valid shell script"
done
(cd "$work/root" && md5sum -c --quiet "$work/control/md5sums") || fail "md5sums do not match"

# The system's group database, dpkg's override database and file capabilities are not the test's
# to change: the scripts run against a throw-away root (DPKG_ROOT, as dpkg gives chrootless
# scripts), with getent, addgroup, delgroup, dpkg-statoverride, chown and setcap standing in that
# record their calls (and print STUB_OUT_<cmd>); chmod is real.
stubs="$work/stubs"
mkdir -p "$stubs"
for cmd in getent addgroup delgroup dpkg-statoverride chown setcap; do
  var=${cmd//-/_}
  default=0
  [ "$cmd" = getent ] && default=2             # getent's "no such entry"
  [ "$cmd" = dpkg-statoverride ] && default=1  # no override for the path
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n[ -n "${STUB_OUT_%s:-}" ] && echo "$STUB_OUT_%s"\nexit ${STUB_STATUS_%s:-%s}\n' \
    "$cmd" "$work/calls" "$var" "$var" "$var" "$default" >"$stubs/$cmd"
  chmod +x "$stubs/$cmd"
done
run_script() {  # run_script SCRIPT ARG  (env: STUB_STATUS_<cmd>, STUB_OUT_<cmd>)
  : >"$work/calls"
  DPKG_ROOT="$work/fakeroot" PATH="$stubs:$PATH" sh "$work/control/$1" "$2" >"$work/out.txt" 2>&1
}
path=/usr/libexec/tillora/tillora-net-helper
helper="$work/fakeroot$path"
statoverride="dpkg-statoverride --root $work/fakeroot --list $path"

mkdir -p "$(dirname "$helper")"
printf '#!/bin/sh\n' >"$helper"
chmod 0755 "$helper"
run_script postinst configure || fail "postinst configure failed: $(cat "$work/out.txt")"
diff - "$work/calls" <<EOF2 || fail "postinst calls differ (< expected, > made)"
$statoverride
getent group tillora
addgroup --quiet --system tillora
chown root:tillora $helper
setcap cap_net_admin+ep $helper
EOF2
[ "$(stat -c %a "$helper")" = 750 ] || fail "helper mode $(stat -c %a "$helper") after postinst"

# A file system that refuses the capability: a warning, and the installation still succeeds.
STUB_STATUS_setcap=1 run_script postinst configure || fail "postinst fails when setcap fails"
grep -q 'warning: could not give' "$work/out.txt" || fail "no warning when setcap fails"

# The group as an earlier installation made it (a system group): taken as it is.
STUB_STATUS_getent=0 STUB_OUT_getent="tillora:x:120:" run_script postinst configure ||
  fail "postinst with the system group failed: $(cat "$work/out.txt")"
diff - "$work/calls" <<EOF2 || fail "postinst with the system group (< expected, > made)"
$statoverride
getent group tillora
chown root:tillora $helper
setcap cap_net_admin+ep $helper
EOF2

# The administrator's dpkg-statoverride (here one that disables the helper): owner, mode and
# capability stay as the override left them, at every configure.
chmod 0700 "$helper"
STUB_STATUS_dpkg_statoverride=0 run_script postinst configure ||
  fail "postinst with an override failed: $(cat "$work/out.txt")"
diff - "$work/calls" <<EOF2 || fail "postinst with an override (< expected, > made)"
$statoverride
getent group tillora
addgroup --quiet --system tillora
EOF2
[ "$(stat -c %a "$helper")" = 700 ] || fail "postinst changed the overridden mode to $(stat -c %a "$helper")"
grep -q "dpkg-statoverride" "$work/out.txt" || fail "no note about the override: $(cat "$work/out.txt")"

# A group tillora that someone made for people (no system id): refused, and nothing changed.
chmod 0755 "$helper"
if STUB_STATUS_getent=0 STUB_OUT_getent="tillora:x:1001:alice,bob" run_script postinst configure; then
  fail "postinst took over the non-system group tillora"
fi
grep -q "error: a group tillora already exists (gid 1001) and is no system group" "$work/out.txt" ||
  fail "no clear refusal: $(cat "$work/out.txt")"
diff - "$work/calls" <<EOF2 || fail "postinst refusing the group acted (< expected, > made)"
$statoverride
getent group tillora
EOF2
[ "$(stat -c %a "$helper")" = 755 ] || fail "refusing postinst changed the helper's mode"
# ... unless the administrator decided who runs the helper: a warning then.
STUB_STATUS_dpkg_statoverride=0 STUB_STATUS_getent=0 STUB_OUT_getent="tillora:x:1001:alice" \
  run_script postinst configure || fail "postinst with override and user group failed"
grep -q "warning: the group tillora (gid 1001) is no system group" "$work/out.txt" ||
  fail "no warning about the user group: $(cat "$work/out.txt")"
# ... or adduser's own setting counts that id as a system one.
mkdir -p "$work/fakeroot/etc"
echo 'LAST_SYSTEM_GID=1999' >"$work/fakeroot/etc/adduser.conf"
STUB_STATUS_getent=0 STUB_OUT_getent="tillora:x:1001:" run_script postinst configure ||
  fail "postinst refused a group adduser.conf counts as system: $(cat "$work/out.txt")"
rm "$work/fakeroot/etc/adduser.conf"

# Without the helper file: the group is still made, nothing else is touched.
rm -f "$helper"
run_script postinst configure || fail "postinst without helper failed: $(cat "$work/out.txt")"
diff - "$work/calls" <<EOF2 || fail "postinst without helper (< expected, > made)"
$statoverride
getent group tillora
addgroup --quiet --system tillora
EOF2

run_script postinst abort-upgrade || fail "postinst abort-upgrade failed"
[ ! -s "$work/calls" ] || fail "postinst abort-upgrade acted: $(cat "$work/calls")"
run_script postrm remove || fail "postrm remove failed"
[ ! -s "$work/calls" ] || fail "postrm remove acted: $(cat "$work/calls")"
STUB_STATUS_getent=0 run_script postrm purge || fail "postrm purge failed"
diff - "$work/calls" <<EOF2 || fail "postrm purge calls differ (< expected, > made)"
getent group tillora
delgroup --quiet --system tillora
EOF2
# What Debian's own checker says: no error and no warning.
if [ "$run_lintian" = 1 ] && ! lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt" >&2
  fail "lintian"
fi
echo "package $(basename "$deb"): fields, $(wc -l <"$work/contents") entries and maintainer scripts checked"
