#!/usr/bin/env bash
# The search of the sessions' text against `rg -c` (Debian's ripgrep: scripts/install-deps
# bench) on the same log in the same run, each the median of several runs, as ratios: the
# window's search (karvex_bench_search on the log file, all of a load's threads, the index
# made beforehand as the window has it) and karvex-report --grep and --grep-regex.
#   bench/measure_grep.sh [LOG] [REPETITIONS] [LITERAL] [PATTERN]
# LOG defaults to a generated 1 GiB log in a temporary folder (removed at the end); the
# default LITERAL is in about 1 % of its sessions, PATTERN a pattern with a literal part
# (the window's benchmark looks for these defaults whatever is given). Build first:
#   cmake --preset release && cmake --build --preset release
set -euo pipefail
. "$(dirname "$0")/measure_common.sh"
reps=${2:-5}
literal=${3:-report-2023-q3}
pattern=${4:-'Received .*report-2023-q3'}
use_log "${1:-}"

seconds() {
  /usr/bin/time -f '%e' "$@" 2>&1 >/dev/null | tail -1
}
# The window's searches: "literal-any-case literal-match-case pattern pattern-any-case"
# seconds, from one benchmark run.
window() {
  KARVEX_BENCH_LOG=$log "$build/bench/karvex_bench_search" --benchmark_filter='/0/' \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 == "\"BM_SearchLiteralAnyCase/0/real_time\"" {a = $3}
             $1 == "\"BM_SearchLiteralMatchCase/0/real_time\"" {m = $3}
             $1 == "\"BM_SearchPattern/0/real_time\"" {p = $3}
             $1 == "\"BM_SearchPatternAnyCase/0/real_time\"" {q = $3}
             END {printf "%.3f %.3f %.3f %.3f\n", a / 1000, m / 1000, p / 1000, q / 1000}'
}

declare -A times
names=(rg rgi rgre rgrei window grep grepcase regex)
for ((i = 0; i < reps; i++)); do
  for name in "${names[@]}"; do
    case $name in
      rg) times[rg]+="$(seconds rg -c -F -- "$literal" "$log") " ;;
      rgi) times[rgi]+="$(seconds rg -c -F -i -- "$literal" "$log") " ;;
      rgre) times[rgre]+="$(seconds rg -c -- "$pattern" "$log") " ;;
      rgrei) times[rgrei]+="$(seconds rg -c -i -- "$pattern" "$log") " ;;
      window)
        read -r a m p q <<<"$(window)"
        times[wany]+="$a "
        times[wcase]+="$m "
        times[wpattern]+="$p "
        times[wpatterni]+="$q "
        ;;
      grep) times[grep]+="$(seconds "$report" --tsv --grep "$literal" "$log") " ;;
      grepcase) times[grepcase]+="$(seconds "$report" --tsv --match-case --grep "$literal" "$log") " ;;
      regex) times[regex]+="$(seconds "$report" --tsv --match-case --grep-regex "$pattern" "$log") " ;;
    esac
  done
done
med() { median_of "${times[$1]}"; }
ratio() { awk -v a="$(med "$1")" -v b="$(med "$2")" 'BEGIN {printf "%.2f", a / b}'; }
sessions=$("$report" --by date "$log" | tail -1 | awk '{print $2}')
kept=$("$report" --by date --grep "$literal" "$log" | tail -1 | awk '{print $2}')
echo "log: $log ($(stat -c %s "$log") bytes, $sessions sessions), $reps runs each, medians"
echo "literal '$literal' in $kept sessions; pattern '$pattern'"
row() { printf '%-52s %8s %12s\n' "$@"; }
row "what" "seconds" "x rg"
row "rg -c -F LITERAL" "$(med rg)" ""
row "rg -c -F -i LITERAL" "$(med rgi)" ""
row "rg -c PATTERN" "$(med rgre)" ""
row "rg -c -i PATTERN" "$(med rgrei)" ""
row "window, literal in the case given" "$(med wcase)" "$(ratio wcase rg)"
row "window, literal in any case" "$(med wany)" "$(ratio wany rgi) (-i)"
row "window, pattern in its case" "$(med wpattern)" "$(ratio wpattern rgre)"
row "window, pattern in any case" "$(med wpatterni)" "$(ratio wpatterni rgrei) (-i)"
row "karvex-report --tsv --match-case --grep LITERAL" "$(med grepcase)" "$(ratio grepcase rg)"
row "karvex-report --tsv --grep LITERAL (any case)" "$(med grep)" "$(ratio grep rgi) (-i)"
row "karvex-report --tsv --match-case --grep-regex" "$(med regex)" "$(ratio regex rgre)"
