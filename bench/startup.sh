#!/usr/bin/env bash
# How long the IDE takes to be ready, as a user waits for it, against a bare wxWidgets frame
# (bench/bare_frame.cpp) in the same run under the same virtual screen. Both programs are built
# here in BUILD_TREE (configured with -DVELTRA_BENCH=ON), then started RUNS times each, taking
# turns so that a change of the machine's load falls on both; the IDE gets a settings folder of its
# own for the whole benchmark (the first run makes it, as a new user's; the others read it).
# Each run reports two figures, in milliseconds from the moment the process was started (before the
# libraries are loaded):
#   shown: the first idle pass after the main frame is shown;
#   ready: a key typed through the X server at that moment (XTest, the pointer in the middle of
#          the frame) has reached the program's event filter: the frame is on screen and the
#          program answers input;
#   processor: the program's processor time at "ready" (steadier than the wall times on a loaded
#          machine; the X server's own work is not in it).
# Prints every run, the medians, the ratios of ours to the bare frame and the machine's load.
# The IDE skips GTK's OpenGL probe at start (it never draws with OpenGL), which the bare frame
# pays; so the bare frame also runs with GDK_GL=disable, and ours is shown against that too: the
# ratio of the IDE's own work to a bare frame's.
# With OTHER, an IDE built elsewhere (kept in the same bin folder, so that both read the same
# data files), it takes its turn in every run too: two builds compared under the same load.
# A user's desktop has a window manager, which decorates and places the window and gives it the
# focus: the virtual screen gets openbox, as a user's has one (STARTUP_WINDOW_MANAGER=none: a bare
# screen, where the key goes to the window under the pointer).
#   bench/startup.sh BUILD_TREE [RUNS] [OTHER]
set -euo pipefail
tree="$1"
runs="${2:-10}"
other="${3:-}"
cmake --build "$tree" --target veltra veltra_bare_frame -j "$(nproc)" >/dev/null
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# One virtual screen for every run; the server names its display when it is ready.
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
manager="${STARTUP_WINDOW_MANAGER:-openbox}"
if [ "$manager" != none ]; then
    "$manager" --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    # The window manager has taken the screen once the root window names its check window.
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
        { echo "$manager did not start" >&2; exit 1; }
fi

# One run: "SHOWN READY PROCESSOR" in milliseconds, or a line that says why there are none.
run_one() {
    local out
    # The launcher becomes the program (same process) once it has noted the monotonic clock.
    if ! out="$(XDG_CONFIG_HOME="$work/config" VELTRA_STARTUP_REPORT=1 timeout 60 python3 -c '
import os, sys, time
os.environ["VELTRA_STARTUP_LAUNCH"] = str(time.monotonic_ns())
os.execv(sys.argv[1], sys.argv[1:])' "$@" 2>/dev/null)"; then
        echo "failed"
        return
    fi
    local shown ready processor
    shown="$(echo "$out" | awk '/main frame shown after/ {print $5}')"
    ready="$(echo "$out" | awk '/input answered after/ {print $4}')"
    processor="$(echo "$out" | awk '/input answered after/ {print $6}')"
    if [ -z "$shown" ] || [ -z "$ready" ] || [ -z "$processor" ]; then
        echo "failed"
    else
        echo "$shown $ready $processor"
    fi
}

echo "window manager: $manager"
echo "load before: $(uptime)"
: >"$work/ours"
: >"$work/bare"
: >"$work/other"
: >"$work/bare_nogl"
for ((i = 1; i <= runs; i++)); do
    ours="$(run_one "$tree/bin/veltra" /nosplash)"
    bare="$(run_one "$tree/bin/veltra_bare_frame")"
    bare_nogl="$(GDK_GL=disable run_one "$tree/bin/veltra_bare_frame")"
    line="run $i: ours shown/ready/processor ${ours// / / } ms, bare frame ${bare// / / } ms, without the GL probe ${bare_nogl// / / } ms"
    if [ -n "$other" ]; then
        theirs="$(run_one "$other" /nosplash)"
        line="$line, other ${theirs// / / } ms"
        [ "$theirs" != failed ] && echo "$theirs" >>"$work/other"
    fi
    echo "$line"
    [ "$ours" != failed ] && echo "$ours" >>"$work/ours"
    [ "$bare" != failed ] && echo "$bare" >>"$work/bare"
    [ "$bare_nogl" != failed ] && echo "$bare_nogl" >>"$work/bare_nogl"
done
echo "load after: $(uptime)"

median() { sort -n | awk '{a[NR]=$1} END {if (NR) printf "%.1f", (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
if [ ! -s "$work/ours" ] || [ ! -s "$work/bare" ]; then
    echo "no figures: a program did not report (run it by hand with VELTRA_STARTUP_REPORT=1)" >&2
    exit 1
fi
ours_shown="$(cut -d' ' -f1 "$work/ours" | median)"
ours_ready="$(cut -d' ' -f2 "$work/ours" | median)"
bare_shown="$(cut -d' ' -f1 "$work/bare" | median)"
bare_ready="$(cut -d' ' -f2 "$work/bare" | median)"
ours_cpu="$(cut -d' ' -f3 "$work/ours" | median)"
bare_cpu="$(cut -d' ' -f3 "$work/bare" | median)"
echo "median of $(wc -l <"$work/ours") runs (ours) and $(wc -l <"$work/bare") (bare frame):"
awk -v os="$ours_shown" -v orr="$ours_ready" -v bs="$bare_shown" -v br="$bare_ready" \
    -v oc="$ours_cpu" -v bc="$bare_cpu" 'BEGIN {
    printf "shown: ours %.1f ms, bare frame %.1f ms, ratio %.2fx\n", os, bs, os / bs
    printf "ready: ours %.1f ms, bare frame %.1f ms, ratio %.2fx (target 1.30x)\n", orr, br, orr / br
    printf "processor at ready: ours %.1f ms, bare frame %.1f ms, ratio %.2fx\n", oc, bc, oc / bc
}'
if [ -s "$work/bare_nogl" ]; then
    nogl_ready="$(cut -d' ' -f2 "$work/bare_nogl" | median)"
    awk -v orr="$ours_ready" -v nr="$nogl_ready" -v n="$(wc -l <"$work/bare_nogl")" 'BEGIN {
        printf "ready: bare frame without the OpenGL probe (GDK_GL=disable, as ours) %.1f ms, %d runs; ours against it %.2fx\n", nr, n, orr / nr
    }'
fi
if [ -s "$work/other" ]; then
    other_shown="$(cut -d' ' -f1 "$work/other" | median)"
    other_ready="$(cut -d' ' -f2 "$work/other" | median)"
    other_cpu="$(cut -d' ' -f3 "$work/other" | median)"
    echo "other ($(wc -l <"$work/other") runs):"
    awk -v os="$other_shown" -v orr="$other_ready" -v oc="$other_cpu" -v bs="$bare_shown" -v br="$bare_ready" \
        -v bc="$bare_cpu" 'BEGIN {
        printf "shown: other %.1f ms, ratio %.2fx\n", os, os / bs
        printf "ready: other %.1f ms, ratio %.2fx\n", orr, orr / br
        printf "processor at ready: other %.1f ms, ratio %.2fx\n", oc, oc / bc
    }'
fi
