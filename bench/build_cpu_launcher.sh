#!/usr/bin/env bash
# A compiler and linker launcher that records what each build step cost in processor seconds
# (user and system, its children included) and in seconds of wall time, one line a step:
#   user sys wall output
# into the file VELTRA_BUILD_CPU_LOG names (bench/build_cpu.py sums it by target and phase).
# Use:  cmake ... -DCMAKE_CXX_COMPILER_LAUNCHER=.../build_cpu_launcher.sh \
#                 -DCMAKE_CXX_LINKER_LAUNCHER=.../build_cpu_launcher.sh
# A launcher already in the chain (ccache) goes after it: VELTRA_BUILD_CPU_NEXT=ccache.
set -uo pipefail
out=""
prev=""
for arg in "$@"; do
    if [ "$prev" = "-o" ]; then out="$arg"; fi
    prev="$arg"
done
log="${VELTRA_BUILD_CPU_LOG:-/tmp/veltra-build-cpu.log}"
# shellcheck disable=SC2086 # the next launcher may be a command with arguments
exec /usr/bin/time -a -o "$log" -f "%U %S %e $out" ${VELTRA_BUILD_CPU_NEXT:-} "$@"
