#!/usr/bin/env bash
# Configures and builds one of the two build trees:
#   scripts/build.sh release   the program, optimised       (build/release)
#   scripts/build.sh test      the program and its tests, with sanitizers (build/test)
# VELTRA_BUILD_JOBS sets how many compiles run at once (one a core otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-release}"
case "$kind" in
release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_TESTS=OFF) ;;
# Line tables only (-g1): all the sanitizers' stack traces need, at a fraction of full debug information's
# compile time and object size; a tree for the debugger is configured with -g by hand.
test) flags=(-DCMAKE_BUILD_TYPE=Debug -DVELTRA_SANITIZE=ON -DVELTRA_TESTS=ON -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1") ;;
*) echo "usage: $0 release|test" >&2; exit 2 ;;
esac
cmake -S . -B "build/$kind" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$kind" -j "${VELTRA_BUILD_JOBS:-$(nproc)}"
