#!/bin/bash
# The settings store seen from outside: veltra-probe settings over a real VELTRA.ini and a real
# registry store, each case in a folder of its own.
#   settings_probe_test.sh PATH-TO-VELTRA-PROBE
set -u
PROBE=$1
FAILS=0
ROOT=$(mktemp -d /tmp/veltra-probe-settings-XXXXXX)
trap 'rm -rf "$ROOT"' EXIT

fail() { echo "FAIL: $CASE: $*"; FAILS=$((FAILS + 1)); }

# new_case NAME: a fresh program folder $DIR and configuration folder; no VELTRA.ini yet.
new_case() {
    CASE=$1
    DIR=$ROOT/$CASE
    mkdir -p "$DIR/config"
    export XDG_CONFIG_HOME=$DIR/config
}

probe() { "$PROBE" settings --program-folder "$DIR" "$@"; }

expect_line() { # FILE LINE
    grep -qxF -- "$2" "$1" || fail "'$2' not in $(basename "$1"): $(tr '\n' '|' < "$1")"
}
expect_no_key() { # FILE KEY
    if grep -q "^$2=" "$1"; then fail "$2 still in $(basename "$1")"; fi
}
expect_output() { # OUTPUT LINE
    grep -qxF -- "$2" <<< "$1" || fail "'$2' not in the output: $(tr '\n' '|' <<< "$1")"
}

new_case first-start-ini
: > "$DIR/VELTRA.ini"
probe > /dev/null || fail "exit $?"
expect_line "$DIR/VELTRA.ini" "LastInstalledIDEVersion=798"
[ -e "$XDG_CONFIG_HOME/veltra/registry" ] && fail "ini mode wrote the registry store"

new_case trace-level-clamped
printf '[Settings]\nLastInstalledIDEVersion=798\n[Internal]\nbTraceTowerMessages=7\n' > "$DIR/VELTRA.ini"
out=$(probe --dump) || fail "exit $?"
expect_output "$out" "Internal/bTraceTowerMessages=3"
expect_line "$DIR/VELTRA.ini" "bTraceTowerMessages=3"

new_case back-to-default-removes-the-line
: > "$DIR/VELTRA.ini"
probe --set Editor/TabStops=4 --set Communications/MinimzeBluetoothACKs=0 > /dev/null
expect_line "$DIR/VELTRA.ini" "TabStops=4"
expect_line "$DIR/VELTRA.ini" "MinimzeBluetoothACKs=0"
probe --set Editor/TabStops=2 > /dev/null
expect_no_key "$DIR/VELTRA.ini" TabStops
expect_line "$DIR/VELTRA.ini" "MinimzeBluetoothACKs=0"
probe --set Communications/MinimzeBluetoothACKs=1 > /dev/null
expect_no_key "$DIR/VELTRA.ini" MinimzeBluetoothACKs

new_case second-save-writes-nothing
: > "$DIR/VELTRA.ini"
probe --set Editor/FontName=Mono --set FTCOptions/ControlJoystick[1]=0 > /dev/null
cp "$DIR/VELTRA.ini" "$DIR/before"
out=$(probe)
expect_output "$out" "changes: 0"
cmp -s "$DIR/before" "$DIR/VELTRA.ini" || fail "the file changed"

new_case ini-upgrade-below-788
printf '[Settings]\nLastInstalledIDEVersion=787\n[Editor]\nTabStops=4\n' > "$DIR/VELTRA.ini"
probe > /dev/null
expect_line "$DIR/VELTRA.ini" "LastInstalledIDEVersion=798"
expect_line "$DIR/VELTRA.ini" "TabStops=4"
[ -e "$XDG_CONFIG_HOME/veltra/registry" ] && fail "the ini upgrade touched the registry store"

new_case ini-version-788-stays
printf '[Settings]\nLastInstalledIDEVersion=788\n' > "$DIR/VELTRA.ini"
probe > /dev/null
expect_line "$DIR/VELTRA.ini" "LastInstalledIDEVersion=788"

new_case registry-upgrade-below-788
probe --set Settings/LastInstalledIDEVersion=787 --set Editor/TabStops=4 > /dev/null
out=$(probe --no-save --show Editor/TabStops --show Settings/LastInstalledIDEVersion --dump)
expect_output "$out" "store: registry $XDG_CONFIG_HOME/veltra/registry"
expect_output "$out" "Editor/TabStops=<absent>"
expect_output "$out" "Editor/TabStops=2"
expect_output "$out" "Settings/LastInstalledIDEVersion=798"

new_case registry-version-788-keeps
probe --set Settings/LastInstalledIDEVersion=788 --set Editor/TabStops=4 > /dev/null
out=$(probe --show Editor/TabStops --show Settings/LastInstalledIDEVersion)
expect_output "$out" "Editor/TabStops=4"
expect_output "$out" "Settings/LastInstalledIDEVersion=788"

new_case platform-type-kept
: > "$DIR/VELTRA.ini"
probe --set Settings/PlatformType=0 > /dev/null
out=$(probe --dump)
expect_output "$out" "Settings/PlatformType=0"
expect_line "$DIR/VELTRA.ini" "PlatformType=0"

new_case damaged-ini-reported
printf '[Editor]\nTabStops=4\nnot a key\n' > "$DIR/VELTRA.ini"
err=$(probe --set Editor/TabStops=5 2>&1 > /dev/null) || fail "exit $?"
grep -q "line 3" <<< "$err" || fail "no report of the damaged line: $err"
expect_line "$DIR/VELTRA.ini" "not a key"
expect_line "$DIR/VELTRA.ini" "TabStops=5"

new_case bad-arguments
: > "$DIR/VELTRA.ini"
probe --set Editor/NoSuchKey=1 > /dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown key must exit 2"
probe --set Editor/TabStops=four > /dev/null 2>&1
[ $? -eq 2 ] || fail "a bad number must exit 2"

[ $FAILS -eq 0 ] && echo "all settings probe cases passed"
exit $FAILS
