#!/usr/bin/env bash
# Loading time and peak memory of the main window against the report command, on two
# generated logs: one of about 1 GiB and one of a million sessions.
#   bench/measure_ui.sh [BUILD_DIR]      (default build/default, optimised with -O2; built
#                                         here when it is the default)
# The logs go to a temporary folder that is removed at the end.
set -euo pipefail
build=${1:-build/default}
. "$(dirname "$0")/measure_common.sh"
if [ "$build" = build/default ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" --target bench_ui karvex-genlog karvex-report >/dev/null
fi

measure() {  # name, log
  local name=$1 log=$2 out
  out=$(/usr/bin/time -f 'wall %e\nmaxrss_kib %M' "$build/bench/bench_ui" "$log" 2>&1)
  local load peak sessions
  sessions=$(sed -n 's/^sessions //p' <<<"$out")
  load=$(sed -n 's/^load_seconds //p' <<<"$out")
  peak=$(sed -n 's/^maxrss_kib //p' <<<"$out")
  out=$(/usr/bin/time -f 'wall %e\nmaxrss_kib %M' "$report" --json "$log" 2>&1 >/dev/null)
  local rwall rpeak
  rwall=$(sed -n 's/^wall //p' <<<"$out")
  rpeak=$(sed -n 's/^maxrss_kib //p' <<<"$out")
  printf '%-16s %10s sessions %8s MiB  window: load %7ss, peak %6s MiB  report --json: %7ss, peak %6s MiB\n' \
    "$name" "$sessions" "$(($(stat -c %s "$log") / 1048576))" "$load" "$((peak / 1024))" \
    "$rwall" "$((rpeak / 1024))"
}

"$build/bench/karvex-genlog" --bytes 1G "$work/gib.log"
measure "1 GiB" "$work/gib.log"
rm -f "$work/gib.log"
"$build/bench/karvex-genlog" --sessions 1000000 "$work/million.log"
measure "1M sessions" "$work/million.log"
