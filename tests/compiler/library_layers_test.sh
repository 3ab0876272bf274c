#!/bin/bash
# The libraries' order as the linker sees it: no object of a lower library needs a function or
# variable that only a higher one defines. Arguments: pairs of archives, lower then higher.
set -u
status=0
strong_definitions() {
    # Weak and inline definitions (W, V, u) come from shared headers and prove nothing.
    nm -C --defined-only "$1" 2>/dev/null | awk 'NF >= 3 && $2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u
}
undefined() {
    nm -C -u "$1" 2>/dev/null | sed 's/^ *U //' | sort -u
}
while [ $# -ge 2 ]; do
    lower=$1 higher=$2
    shift 2
    upward=$(comm -12 <(undefined "$lower") <(strong_definitions "$higher"))
    if [ -n "$upward" ]; then
        echo "$(basename "$lower") calls up into $(basename "$higher"):"
        echo "$upward" | sed 's/^/    /'
        status=1
    else
        echo "$(basename "$lower") below $(basename "$higher"): ok"
    fi
done
exit $status
