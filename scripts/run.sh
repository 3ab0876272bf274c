#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the IDE. Arguments go to the IDE (a
# source file to open, /nosplash).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Veltra is built (build/release/bin/veltra), but there is no display to show it on." >&2
    echo "Without one, try it on a virtual screen: xvfb-run -a build/release/bin/veltra" >&2
    exit 1
fi
exec build/release/bin/veltra "$@"
