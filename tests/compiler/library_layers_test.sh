#!/bin/bash
# The libraries' order as the linker sees it: no object of a lower library needs a function or
# variable that only a higher one defines. Arguments: pairs of archives, lower then higher.
# Needs nm, ar and a C compiler (CC, else cc) for its self-check.
set -u
status=0
strong_definitions() {
    # Weak and inline definitions (W, V, u) come from shared headers and prove nothing.
    nm -C --defined-only "$1" 2>/dev/null | awk 'NF >= 3 && $2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u
}
undefined() {
    nm -C -u "$1" 2>/dev/null | sed 's/^ *U //' | sort -u
}
upward_calls() {
    comm -12 <(undefined "$1") <(strong_definitions "$2")
}

# The check itself still sees what it is for: a lower archive calling a function that only the
# higher one defines.
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
printf 'int veltra_layers_higher(void);\nint veltra_layers_lower(void) { return veltra_layers_higher(); }\n' > "$check/lower.c"
printf 'int veltra_layers_higher(void) { return 1; }\n' > "$check/higher.c"
if ${CC:-cc} -c "$check/lower.c" -o "$check/lower.o" && ${CC:-cc} -c "$check/higher.c" -o "$check/higher.o" &&
    ar rcs "$check/liblower.a" "$check/lower.o" && ar rcs "$check/libhigher.a" "$check/higher.o"; then
    if [ -z "$(upward_calls "$check/liblower.a" "$check/libhigher.a")" ]; then
        echo "the check misses a lower library that calls up"
        status=1
    fi
else
    echo "the check could not build the archives it checks itself on"
    status=1
fi

while [ $# -ge 2 ]; do
    lower=$1 higher=$2
    shift 2
    upward=$(upward_calls "$lower" "$higher")
    if [ -n "$upward" ]; then
        echo "$(basename "$lower") calls up into $(basename "$higher"):"
        echo "$upward" | sed 's/^/    /'
        status=1
    else
        echo "$(basename "$lower") below $(basename "$higher"): ok"
    fi
done
exit $status
