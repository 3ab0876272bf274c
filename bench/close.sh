#!/usr/bin/env bash
# How long the IDE takes to end once the user closes it, as a user closes it. Each run starts the
# IDE of BUILD_TREE on a fresh settings folder with an RCX sample program open, on a virtual
# screen of its own; with F5 (the default) it presses F5 through the X server (XTest), which
# compiles, downloads to the simulated RCX (tests/sim, from TEST_TREE) on its pseudo-terminal and
# opens the debugger; then it sends the main window the close a window manager's close button
# sends (WM_DELETE_WINDOW). The figure is from that close to the end of the process: the robot
# link's goodbye, the debugger handing the frame back, the documents' tabs, the settings written
# (made durable on disk), the toolkit's clean-up and the process's exit.
# With F7 it compiles instead of downloading. With WINDOW_MANAGER=openbox the screen has a window
# manager, as a user's desktop has, and the close is its own (Alt+F4); the figures are then from the
# key to the window gone from the screen and to the end of the process.
#   [WINDOW_MANAGER=openbox] bench/close.sh BUILD_TREE TEST_TREE [RUNS] [F5|F7|nof5]
set -euo pipefail
tree="$(realpath "$1")"
test_tree="$(realpath "$2")"
runs="${3:-7}"
mode="${4:-F5}"
cmake --build "$tree" --target veltra -j "$(nproc)" >/dev/null
cmake --build "$test_tree" --target veltra-rcx-sim -j "$(nproc)" >/dev/null
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [ -n "${wm_pid:-}" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
wm_pid=""
if [ "${WINDOW_MANAGER:-}" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi
sample="$tree/bin/Sample Programs/RCX/Drive and Stop.c"

cat >"$work/drive.py" <<'PY'
# Starts the IDE, waits until its main window is up, presses F5 when asked and waits for the
# download to end, then closes the window and times the process's end.
import ctypes, ctypes.util, os, signal, subprocess, sys, time
X = ctypes.CDLL(ctypes.util.find_library("X11"))
T = ctypes.CDLL(ctypes.util.find_library("Xtst"))
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XInternAtom.restype = ctypes.c_ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XKeysymToKeycode.restype = ctypes.c_ubyte
X.XFlush.argtypes = [ctypes.c_void_p]
X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
T.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
T.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
X.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
X.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
X.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
d = X.XOpenDisplay(None)
root = X.XDefaultRootWindow(d)

class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]
X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
X.XFree.argtypes = [ctypes.c_void_p]

def find_named(window, depth):
    # The main window, at the top or (under a window manager) inside its frame.
    r, p, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    children = ctypes.POINTER(ctypes.c_ulong)()
    if not X.XQueryTree(d, window, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children), ctypes.byref(n)):
        return None
    found = None
    for i in range(n.value):
        name = ctypes.c_char_p()
        X.XFetchName(d, children[i], ctypes.byref(name))
        if name.value and name.value.startswith(b"VELTRA"):
            found = children[i]
            break
    if found is None and depth > 0:
        for i in range(n.value):
            found = find_named(children[i], depth - 1)
            if found:
                break
    return found

def main_window():
    return find_named(root, 2)

def wait_for(test, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.05)
    return False

registry, mode = sys.argv[1], sys.argv[2]
f5 = mode == "F5"
managed = os.environ.get("WINDOW_MANAGER") == "openbox"

def shown(window):
    # The window is still mapped (a window manager's frame holds it as a child of its own).
    attrs = XWindowAttributes()
    return X.XGetWindowAttributes(d, window, ctypes.byref(attrs)) != 0 and attrs.map_state == 2

def press(keysym, modifier=None):
    code = X.XKeysymToKeycode(d, keysym)
    if modifier:
        T.XTestFakeKeyEvent(d, X.XKeysymToKeycode(d, modifier), 1, 0)
    T.XTestFakeKeyEvent(d, code, 1, 0)
    T.XTestFakeKeyEvent(d, code, 0, 0)
    if modifier:
        T.XTestFakeKeyEvent(d, X.XKeysymToKeycode(d, modifier), 0, 0)
    X.XFlush(d)
ide = subprocess.Popen(sys.argv[3:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
if not wait_for(lambda: main_window() is not None, 60):
    print("failed: no main window"); ide.kill(); sys.exit(0)
time.sleep(3.0)  # the start's own compile and first paints
T.XTestFakeMotionEvent(d, -1, 500, 350, 0)  # without a window manager keys go under the pointer
X.XFlush(d)
time.sleep(0.3)
if mode == "F7":
    press(0xFFC4)  # F7
    time.sleep(2.0)
if f5:
    press(0xFFC2)  # F5
    # The download's window keeps its place as it closes and hands over to the debugger; then a
    # moment for the debugger's first reads.
    if not wait_for(lambda: "DownloadDisplay" in open(registry, errors="replace").read(), 30):
        print("failed: no download"); ide.kill(); sys.exit(0)
    time.sleep(1.5)
window = main_window()
if managed:
    press(0xFFC1, 0xFFE9)  # Alt+F4: the window manager closes its active window
else:
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = X.XInternAtom(d, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.l[0] = X.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    X.XSendEvent(d, event.xclient.window, 0, 0, ctypes.byref(event))
    X.XSync(d, 0)
start = time.monotonic()
gone = None
if managed:
    # Until the window leaves the screen (at most 30 s), then until the process ends.
    end_wait = start + 30
    while time.monotonic() < end_wait and ide.poll() is None and shown(window):
        time.sleep(0.005)
    gone = time.monotonic()
# A blocking wait, which returns as the process ends (a wait with a time-out polls).
signal.signal(signal.SIGALRM, lambda *_: (print("failed: still running 30 s after the close"), ide.kill(), sys.exit(0)))
signal.alarm(30)
os.waitpid(ide.pid, 0)
end = time.monotonic()
signal.alarm(0)
if gone is not None:
    print("%.1f %.1f" % ((gone - start) * 1000, (end - start) * 1000))
else:
    print("%.1f" % ((end - start) * 1000))
PY

echo "load before: $(uptime)"
: >"$work/figures"
for ((i = 1; i <= runs; i++)); do
    rm -rf "$work/config" "$work/sim.out"
    mkdir -p "$work/config/veltra"
    # The simulated RCX runs while its input is open: a pipe this script holds for the run.
    rm -f "$work/sim.in"
    mkfifo "$work/sim.in"
    "$test_tree/bin/veltra-rcx-sim" <"$work/sim.in" >"$work/sim.out" 2>&1 &
    sim_pid=$!
    exec 5>"$work/sim.in"
    for _ in $(seq 100); do
        [ -s "$work/sim.out" ] && break
        sleep 0.05
    done
    port="$(head -n1 "$work/sim.out")"
    printf '%s\n' 'VeltraRegistry 1' 'key "Software"' 'key "Software\\Quorvane"' \
        'key "Software\\Quorvane\\VELTRA RCX"' 'key "Software\\Quorvane\\VELTRA RCX\\Settings"' \
        'value "PlatformType" dword 00000000' 'value "LastInstalledIDEVersion" dword 0000031E' \
        'key "Software\\Quorvane\\VELTRA RCX\\Communications"' "value \"RCXCommPort\" sz \"$port\"" \
        'value "FirstCommunication" dword 00000000' 'end' >"$work/config/veltra/registry"
    figure="$(HOME="$work" XDG_CONFIG_HOME="$work/config" python3 "$work/drive.py" \
        "$work/config/veltra/registry" "$mode" "$tree/bin/veltra" /nosplash "$sample")"
    exec 5>&-
    wait "$sim_pid" 2>/dev/null || true
    if [ "$mode" = F5 ] && ! grep -q "ZContext::Debugging" "$work/config/veltra/registry"; then
        figure="failed: the debugger did not open"
    fi
    if [ "${WINDOW_MANAGER:-}" = openbox ]; then
        echo "run $i: close to the window gone, and to the end of the process: $figure ms"
    else
        echo "run $i: close to the end of the process: $figure ms"
    fi
    case "$figure" in failed*) ;; *) echo "$figure" >>"$work/figures" ;; esac
done
echo "load after: $(uptime)"
[ -s "$work/figures" ] || { echo "no figures" >&2; exit 1; }
median() { sort -n | awk '{a[NR]=$1} END {printf "%.1f ms (median of %d runs)", (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2, NR}'; }
if [ "${WINDOW_MANAGER:-}" = openbox ]; then
    echo "close to the window gone: $(awk '{print $1}' "$work/figures" | median) (target 300 ms)"
    echo "close to the end of the process: $(awk '{print $2}' "$work/figures" | median) (target 1000 ms)"
else
    echo "close to the end of the process: $(median <"$work/figures") (target 300 ms)"
fi
