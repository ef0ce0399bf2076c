#!/usr/bin/env bash
# The window's load, from the change of log to the painted grid with the last row current
# (bench_ui, offscreen), as a ratio to `wc -l` on the same log in the same rounds: each
# round runs every program once, so that a change in the machine's load touches all.
#   bench/measure_window.sh LOG [ROUNDS] [OTHER_BENCH_UI...]
# OTHER_BENCH_UI: other builds' bench_ui, measured in the same rounds (say, main's).
# Build first: cmake --preset release && cmake --build --preset release
set -euo pipefail
. "$(dirname "$0")/measure_common.sh"
rounds=${2:-5}
use_log "$1"
shift $(($# >= 2 ? 2 : 1))
programs=("$build/bench/bench_ui" "$@")
declare -A seconds
for ((i = 0; i < rounds; i++)); do
  s=$(/usr/bin/time -f '%e' wc -l "$log" 2>&1 >/dev/null | tail -1)
  seconds[wc]+="$s "
  for p in "${programs[@]}"; do
    s=$(QT_QPA_PLATFORM=offscreen "$p" "$log" 2>/dev/null | sed -n 's/^load_seconds //p')
    seconds[$p]+="$s "
  done
done
med() { median_of "${seconds[$1]}"; }
wc=$(med wc)
echo "log: $log ($(stat -c %s "$log") bytes), $rounds rounds, medians; wc -l: $wc s"
for p in "${programs[@]}"; do
  printf '%-40s %7s s %6s x wc -l   (runs: %s)\n' "$p" "$(med "$p")" \
    "$(awk -v a="$(med "$p")" -v b="$wc" 'BEGIN {printf "%.1f", a / b}')" "${seconds[$p]}"
done
