#!/usr/bin/env bash
# Installs the build into a staging DESTDIR and checks the tree: exactly the expected files, the
# programs runnable, icons of the size their folder says, and the desktop entries, AppStream files
# and manual pages valid.
#   install_tree.sh BUILD_DIR WITH_HELPER(0|1) SHIPPED(0|1) MODULE
# MODULE: the netlink module's path under the prefix (lib/tillora/libtillora-netlink.so).
set -euo pipefail
build=$1
with_helper=$2
shipped=$3
module=$4
stage=$(mktemp -d "${TMPDIR:-/tmp}/tillora-install.$$.XXXXXX")
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The component install keeps its own manifest, so a user's install_manifest.txt is left alone.
DESTDIR="$stage" cmake --install "$build" --prefix /usr --component Unspecified >"$stage.log" 2>&1 ||
  { cat "$stage.log" >&2; rm -f "$stage.log"; fail "cmake --install"; }
rm -f "$stage.log"

root="$stage/usr"
expected=(
  bin/tillora bin/quellin bin/tillora-cli
  share/bash-completion/completions/tillora-cli
  share/applications/org.tillora.Tillora.desktop share/applications/org.tillora.Quellin.desktop
  share/metainfo/org.tillora.Tillora.metainfo.xml share/metainfo/org.tillora.Quellin.metainfo.xml
  share/man/man1/tillora.1.gz share/man/man1/quellin.1.gz share/man/man1/tillora-cli.1.gz
  share/doc/tillora/copyright share/doc/tillora/changelog.gz
  "$module"
)
sizes=(16 22 24 32 48 64 128 256)
# No path of the tree the programs were built in, and no other install prefix, is compiled into
# an installed program: the program finds its helper from its own place.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
build_dir=$(cd "$build" && pwd -P)
programs=(bin/tillora bin/quellin bin/tillora-cli "$module")
[ "$with_helper" = 1 ] && programs+=(libexec/tillora/tillora-net-helper)
if [ "$shipped" = 1 ]; then
  for p in "${programs[@]}"; do
    for dir in "$source_dir" "$build_dir" /usr/local; do
      if strings -a "$root/$p" | grep -F -- "$dir"; then fail "$p holds the path $dir"; fi
    done
  done
fi

# The licence: Apache-2.0 in the software-centre descriptions, the copyright file in Debian's
# machine-readable form naming it, and the licence's text at the top of the source tree.
python3 - "$root/share/doc/tillora/copyright" <<'PY' || fail "copyright is not machine-readable"
import re, sys
paragraphs = [p for p in re.split(r"\n\s*\n", open(sys.argv[1]).read().strip()) if p]
def fields(p):
    out, key = {}, None
    for line in p.splitlines():
        if line[:1] in (" ", "\t") and key:
            out[key] += "\n" + line
        else:
            key, _, value = line.partition(":")
            assert _ == ":", "no field: " + line
            out[key] = value.strip()
    return out
head, *rest = [fields(p) for p in paragraphs]
assert head.get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", head
files = [p for p in rest if "Files" in p]
texts = {p["License"].split("\n")[0]: p for p in rest if "Files" not in p}
assert files and files[0]["Files"] == "*", "no Files: * paragraph"
assert files[0]["License"] == "Apache-2.0", files[0]
for p in files:
    assert p.get("Copyright"), p
    name = p["License"].split("\n")[0]
    assert "\n" in p["License"] or "\n" in texts.get(name, {}).get("License", ""), "no text for " + name
assert "/usr/share/common-licenses/Apache-2.0" in texts["Apache-2.0"]["License"]
PY
licence="$source_dir/LICENSE"
[ -f "$licence" ] || fail "no LICENSE at the top of the source tree"
if [ -f /usr/share/common-licenses/Apache-2.0 ]; then
  cmp -s "$licence" /usr/share/common-licenses/Apache-2.0 || fail "LICENSE is not the Apache-2.0 text"
fi

for s in "${sizes[@]}"; do
  for id in org.tillora.Tillora org.tillora.Quellin; do
    expected+=("share/icons/hicolor/${s}x${s}/apps/$id.png")
  done
done
[ "$with_helper" = 1 ] && expected+=(libexec/tillora/tillora-net-helper)

# Nothing may land outside the prefix inside DESTDIR, and nothing may be missing or extra.
diff <(printf '%s\n' "${expected[@]/#/usr/}" | sort) <(cd "$stage" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed tree differs from the expected one (< expected, > installed)"

for p in bin/tillora bin/quellin bin/tillora-cli; do
  [ -x "$root/$p" ] || fail "$p is not executable"
  file -b "$root/$p" | grep -q '^ELF' || fail "$p is no ELF program"
done
if [ "$with_helper" = 1 ]; then
  [ -x "$root/libexec/tillora/tillora-net-helper" ] || fail "the helper is not executable"
  # The helper must not pull in the toolkit nor libnl (it speaks rtnetlink itself): every library
  # it loads runs with its capability.
  if objdump -p "$root/libexec/tillora/tillora-net-helper" | grep -q 'NEEDED.*libQt'; then
    fail "the helper links Qt"
  fi
  if objdump -p "$root/libexec/tillora/tillora-net-helper" | grep -q 'NEEDED.*libnl'; then
    fail "the helper links libnl"
  fi
fi

# Only the netlink module links the netlink libraries; the programs open it while they work on
# the network, from their own place: the staged command line opens the staged module.
for p in bin/tillora bin/quellin bin/tillora-cli; do
  readelf -d "$root/$p" | grep -q NEEDED || fail "readelf shows no NEEDED of $p"
  if readelf -d "$root/$p" | grep NEEDED | grep -i libnl >&2; then fail "$p links libnl"; fi
done
f="$root/$module"
[ -f "$f" ] && [ ! -x "$f" ] || fail "$module is missing or executable"
readelf -d "$f" | grep NEEDED | grep -q 'libnl-route-3' || fail "$module does not link libnl-route-3"
[ "$(nm -D --defined-only "$f" | awk '{print $3}')" = tillora_netlink_module_ops ] ||
  fail "$module exports more or other than its table: $(nm -D --defined-only "$f")"
loaded=$(LD_DEBUG=files "$root/bin/tillora-cli" host 2>&1 >/dev/null) || fail "tillora-cli host: $loaded"
grep -q "file=$root/$module \[0\];  dynamically loaded by" <<<"$loaded" ||
  fail "the staged tillora-cli did not open the staged module: $(grep 'file=' <<<"$loaded")"
grep -q "file=libnl-route-3.so.200 \[0\];  needed by $root/$module" <<<"$loaded" ||
  fail "libnl came in other than through the module: $(grep 'file=' <<<"$loaded")"

for s in "${sizes[@]}"; do
  for id in org.tillora.Tillora org.tillora.Quellin; do
    f="$root/share/icons/hicolor/${s}x${s}/apps/$id.png"
    file -b "$f" | grep -q "^PNG image data, $s x $s, 8-bit/color RGBA" ||
      fail "$f: $(file -b "$f")"
  done
done

for id in org.tillora.Tillora org.tillora.Quellin; do
  desktop="$root/share/applications/$id.desktop"
  desktop-file-validate "$desktop" || fail "desktop-file-validate $id.desktop"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$root/bin/$exec_name" ] || fail "$id.desktop starts $exec_name, which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = "$id" ] || fail "$id.desktop names icon $icon"
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate $id.metainfo.xml"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$root/share/metainfo/$id.metainfo.xml" || fail "$id.metainfo.xml does not launch $id.desktop"
  grep -q '@[A-Z_]*@' "$root/share/metainfo/$id.metainfo.xml" && fail "$id.metainfo.xml kept a placeholder"
  grep -q '<project_license>Apache-2.0</project_license>' "$root/share/metainfo/$id.metainfo.xml" ||
    fail "$id.metainfo.xml does not name the licence Apache-2.0"
done

for page in tillora quellin tillora-cli; do
  f="$root/share/man/man1/$page.1.gz"
  zcat "$f" | grep -q "^\.TH ${page^^} 1 " || fail "$page.1 has no title line"
  zcat "$f" | grep -q '@[A-Z_]*@' && fail "$page.1 kept a placeholder"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  fi
done
echo "installed tree: ${#expected[@]} files, all valid"
