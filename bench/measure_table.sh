#!/usr/bin/env bash
# The aligned table's peak memory and time against --tsv's, on generated logs of the given
# sizes (default 1G and 4G), each the median of several runs. The table reads the log
# twice (its widths, then its rows); its peak should stay within 1.5 times --tsv's.
#   [KARVEX_REPORT=PROGRAM] bench/measure_table.sh [RUNS] [SIZE...]
# The logs are generated one at a time in a temporary folder (under $TMPDIR), which is
# removed at the end; a 4G log needs that much free space. Build first:
#   cmake --preset release && cmake --build --preset release
set -euo pipefail
. "$(dirname "$0")/measure_common.sh"
reps=${1:-3}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1G 4G)

printf '%-6s %-12s %8s %9s %11s %11s\n' size form seconds "peak MiB" "x tsv time" "x tsv peak"
for size in "${sizes[@]}"; do
  use_log "" "$size"
  declare -A seconds=() peak=()
  for ((i = 0; i < reps; i++)); do
    for form in tsv table; do
      if [ "$form" = tsv ]; then out=$(seconds_and_peak "$report" --tsv "$log"); else out=$(seconds_and_peak "$report" "$log"); fi
      seconds[$form]+="${out% *} "
      peak[$form]+="${out#* } "
    done
  done
  med() { median_of "${seconds[$1]}"; }
  kib() { median_of "${peak[$1]}"; }
  for form in tsv table; do
    printf '%-6s %-12s %8s %9s %11s %11s\n' "$size" "$form" "$(med $form)" \
      "$(($(kib $form) / 1024))" \
      "$(awk -v a="$(med $form)" -v b="$(med tsv)" 'BEGIN {printf "%.2f", a / b}')" \
      "$(awk -v a="$(kib $form)" -v b="$(kib tsv)" 'BEGIN {printf "%.2f", a / b}')"
  done
  rm -f "$log"
done
