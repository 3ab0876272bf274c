#!/usr/bin/env bash
# How long the IDE takes to show its main frame, as a user waits for it: the built program is
# started RUNS times on a virtual screen with a fresh settings folder; each run reports the time
# from program load to the frame's first show and ends normally. Prints every run and the median.
#   bench/startup.sh BUILD_TREE [RUNS]
set -euo pipefail
tree="$1"
runs="${2:-10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
figures=()
for ((i = 1; i <= runs; i++)); do
    line="$(XDG_CONFIG_HOME="$work/config" VELTRA_STARTUP_REPORT=1 \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$tree/bin/veltra" /nosplash 2>/dev/null |
        grep "main frame shown after")"
    echo "run $i: $line"
    figures+=("$(echo "$line" | awk '{print $5}')")
done
printf '%s\n' "${figures[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median: %.1f ms (min %.1f, max %.1f)\n", a[int((NR+1)/2)], a[1], a[NR]}'
