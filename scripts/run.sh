#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the IDE.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
if [ -x build/release/bin/veltra ]; then
    exec build/release/bin/veltra "$@"
fi
echo "Veltra is built, but the IDE itself is not there yet: the application shell comes in a later step."
