#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, using sudo when not root. The window
# tests lay the dialogs out under three font sets (tests/ui/fonts), so their fonts are installed,
# and some run again under a window manager (openbox), as a user's desktop has one.
# Only missing packages are installed, so a machine that has them all asks for nothing. Also
# installs the udev rules for the robot devices.
#   setup.sh        what the build and the tests need
#   setup.sh fuzz   that, and clang with its sanitizer and libFuzzer runtime (scripts/fuzz.sh)
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config git
          libwxgtk3.2-dev libusb-1.0-0-dev libbluetooth-dev libglib2.0-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          xvfb xauth clang-format python3 universal-ctags libasound2-dev libsdl2-dev lld
          fonts-dejavu-core fonts-noto-mono fonts-urw-base35 openbox)
if [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
else
    SUDO=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The udev rules that let the logged-in user open the USB tower and the NXT brick (also in boot
# mode). Copied only when they changed; a machine without udev (a container) has no use for them.
rules_src="$(dirname "$0")/../data/udev/70-veltra.rules"
rules_dst=/etc/udev/rules.d/70-veltra.rules
if [ -d /etc/udev ] && ! cmp -s "$rules_src" "$rules_dst"; then
    echo "Installing udev rules: $rules_dst"
    "${SUDO[@]}" install -D -m 0644 "$rules_src" "$rules_dst"
    if command -v udevadm > /dev/null; then
        "${SUDO[@]}" udevadm control --reload-rules || true
        "${SUDO[@]}" udevadm trigger --subsystem-match=usb || true
    fi
fi
