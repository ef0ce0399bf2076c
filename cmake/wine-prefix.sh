#!/bin/sh
# Makes the Wine prefix that the Windows tests of one build share, the first time only.
# Wine's background processes keep whatever output they inherit, and ctest waits for
# every holder of a test's output, so all of it goes to /dev/null.
set -eu
: "${WINEPREFIX:?}" "${HOME:?}"
stamp="$WINEPREFIX/.karvex-prefix-ready"
[ -f "$stamp" ] && exit 0
mkdir -p "$HOME" "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 </dev/null
touch "$stamp"
