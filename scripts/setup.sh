#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, using sudo when not root.
# Only missing packages are installed, so a machine that has them all asks for nothing.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config git
          libwxgtk3.2-dev libusb-1.0-0-dev libglib2.0-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          xvfb xauth clang-format)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
else
    SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
