#!/usr/bin/env bash
# The scale targets as ratios to `wc -l` measured in the same run: the load on one core
# and on all of them (karvex-report --by date, which prints a few sums), --json and --tsv,
# each the median of several runs, with the report's peak memory.
#   bench/measure_scale.sh [LOG] [REPETITIONS] [CORE]
# LOG defaults to a generated 1 GiB log in a temporary folder (removed at the end);
# CORE is the core the single-core figures are pinned to (default 3);
# KARVEX_REPORT=PROGRAM measures another build's report. Build first:
#   cmake --preset release && cmake --build --preset release
set -euo pipefail
. "$(dirname "$0")/measure_common.sh"
reps=${2:-5}
core=${3:-3}
use_log "${1:-}"

declare -A seconds peak
names=(wc1 date1 wc date json tsv)
for ((i = 0; i < reps; i++)); do
  # One round of every measurement, so that a change in the machine's load touches all.
  for name in "${names[@]}"; do
    case $name in
      wc1) out=$(seconds_and_peak taskset -c "$core" wc -l "$log") ;;
      date1) out=$(seconds_and_peak taskset -c "$core" "$report" --by date "$log") ;;
      wc) out=$(seconds_and_peak wc -l "$log") ;;
      date) out=$(seconds_and_peak "$report" --by date "$log") ;;
      json) out=$(seconds_and_peak "$report" --json "$log") ;;
      tsv) out=$(seconds_and_peak "$report" --tsv "$log") ;;
    esac
    seconds[$name]+="${out% *} "
    peak[$name]+="${out#* } "
  done
done
med() { median_of "${seconds[$1]}"; }
mib() { echo $(($(median_of "${peak[$1]}") / 1024)); }
ratio() { awk -v a="$(med "$1")" -v b="$(med "$2")" 'BEGIN {printf "%.1f", a / b}'; }
echo "log: $log ($(stat -c %s "$log") bytes), $reps runs each, medians"
printf '%-34s %8s %8s %9s\n' "what" "seconds" "x wc -l" "peak MiB"
printf '%-34s %8s %8s %9s\n' "wc -l, core $core" "$(med wc1)" "1.0" "$(mib wc1)"
printf '%-34s %8s %8s %9s\n' "karvex-report --by date, core $core" "$(med date1)" "$(ratio date1 wc1)" "$(mib date1)"
printf '%-34s %8s %8s %9s\n' "wc -l, all cores" "$(med wc)" "1.0" "$(mib wc)"
printf '%-34s %8s %8s %9s\n' "karvex-report --by date" "$(med date)" "$(ratio date wc)" "$(mib date)"
printf '%-34s %8s %8s %9s\n' "karvex-report --json" "$(med json)" "$(ratio json wc)" "$(mib json)"
printf '%-34s %8s %8s %9s\n' "karvex-report --tsv" "$(med tsv)" "$(ratio tsv wc)" "$(mib tsv)"
