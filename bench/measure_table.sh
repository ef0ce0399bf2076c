#!/usr/bin/env bash
# The aligned table's peak memory and time against --tsv's, on generated logs of the given
# sizes (default 1G and 4G), each the median of several runs. The table reads the log
# twice (its widths, then its rows); its peak should stay within 1.5 times --tsv's.
#   [KARVEX_REPORT=PROGRAM] bench/measure_table.sh [RUNS] [SIZE...]
# The logs are generated one at a time in a temporary folder (under $TMPDIR), which is
# removed at the end; a 4G log needs that much free space. Build first:
#   cmake --preset release && cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
report=${KARVEX_REPORT:-$build/src/report/karvex-report}  # another build to compare with
reps=${1:-3}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1G 4G)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "seconds peak_kib" of one run of the command.
run() {
  /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

printf '%-6s %-12s %8s %9s %11s %11s\n' size form seconds "peak MiB" "x tsv time" "x tsv peak"
for size in "${sizes[@]}"; do
  log=$work/log
  "$build/bench/karvex-genlog" --bytes "$size" "$log" >/dev/null
  cat "$log" >/dev/null  # into the page cache
  declare -A seconds=() peak=()
  for ((i = 0; i < reps; i++)); do
    for form in tsv table; do
      if [ "$form" = tsv ]; then out=$(run "$report" --tsv "$log"); else out=$(run "$report" "$log"); fi
      seconds[$form]+="${out% *} "
      peak[$form]+="${out#* } "
    done
  done
  med() { tr ' ' '\n' <<<"${seconds[$1]}" | grep . | median; }
  kib() { tr ' ' '\n' <<<"${peak[$1]}" | grep . | median; }
  for form in tsv table; do
    printf '%-6s %-12s %8s %9s %11s %11s\n' "$size" "$form" "$(med $form)" \
      "$(($(kib $form) / 1024))" \
      "$(awk -v a="$(med $form)" -v b="$(med tsv)" 'BEGIN {printf "%.2f", a / b}')" \
      "$(awk -v a="$(kib $form)" -v b="$(kib tsv)" 'BEGIN {printf "%.2f", a / b}')"
  done
  rm -f "$log"
done
