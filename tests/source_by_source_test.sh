#!/usr/bin/env bash
# The source-by-source build DEVELOPING.md offers (-DVELTRA_UNITY=OFF -DVELTRA_PCH=OFF) compiles, with
# no warning: a batch build hides a source that leans on a header another source of its batch
# included (a type used whole where only its name was declared, a missing include), which a
# source-by-source build, and a delete of an incomplete type, would meet.
# usage: source_by_source_test.sh SOURCE_DIR TREE
# The tree is kept between runs, so that a later run compiles only what changed. Unoptimised and
# without debug information or sanitizers: it checks that every source compiles on its own.
set -euo pipefail
src="$1"
tree="$2"
cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRA_TESTS=ON -DVELTRA_UNITY=OFF -DVELTRA_PCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" >"$tree.configure.log" 2>&1 || { tail -40 "$tree.configure.log"; exit 1; }
log="$tree/build.log"
status=0
# Every object, none linked: whether a source compiles on its own is decided by its object, and the
# links, the same in both builds, are the batch build's.
objects=$(ninja -C "$tree" -t targets all | awk -F: '$1 ~ /\.o$/ { print $1 }')
nice -n 5 ninja -C "$tree" -j "${VELTRA_BUILD_JOBS:-$(nproc)}" $objects >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    grep -E -A8 '^FAILED|error:' "$log" | head -80
    echo "the source-by-source build failed"
    exit 1
fi
if grep -q 'warning:' "$log"; then
    grep -E -B2 -A4 'warning:' "$log" | head -80
    echo "the source-by-source build has warnings"
    exit 1
fi
echo "the source-by-source build compiles every source on its own, without a warning"
