#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: packages already present are not fetched again. With the argument "fuzz" it also
# installs clang and its libFuzzer/sanitizer runtimes (only `make fuzz` needs them).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  libnl-3-dev libnl-route-3-dev
  libudev-dev
  libgtest-dev libgmock-dev
  libzint-dev libzbar-dev libzxing-dev nlohmann-json3-dev
  libx11-dev libxfixes-dev libxcb1-dev
  fonts-wqy-microhei
  xvfb x11vnc xauth x11-utils
  iproute2 iputils-ping procps util-linux
  python3
  clang-format
  desktop-file-utils appstream lintian dpkg-dev file man-db binutils libcap2-bin
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
