#!/usr/bin/env bash
# karvex-report --grep and --grep-regex against `rg -c` (Debian's ripgrep: scripts/install-deps
# bench) on the same log in the same run, each the median of several runs, as ratios.
#   bench/measure_grep.sh [LOG] [REPETITIONS] [LITERAL] [PATTERN]
# LOG defaults to a generated 1 GiB log in a temporary folder (removed at the end); the
# default LITERAL is in about 1 % of its sessions, PATTERN a pattern with a literal part.
# Build first:
#   cmake --preset release && cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
report=$build/src/report/karvex-report
reps=${2:-5}
literal=${3:-report-2023-q3}
pattern=${4:-'Received .*report-2023-q3'}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=${1:-}
if [ -z "$log" ]; then
  log=$work/gib.log
  "$build/bench/karvex-genlog" --bytes 1G "$log" >/dev/null
fi
cat "$log" >/dev/null  # into the page cache

seconds() {
  /usr/bin/time -f '%e' "$@" 2>&1 >/dev/null | tail -1
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

declare -A times
names=(rg rgi rgre grep grepcase regex)
for ((i = 0; i < reps; i++)); do
  for name in "${names[@]}"; do
    case $name in
      rg) t=$(seconds rg -c -F -- "$literal" "$log") ;;
      rgi) t=$(seconds rg -c -F -i -- "$literal" "$log") ;;
      rgre) t=$(seconds rg -c -- "$pattern" "$log") ;;
      grep) t=$(seconds "$report" --tsv --grep "$literal" "$log") ;;
      grepcase) t=$(seconds "$report" --tsv --match-case --grep "$literal" "$log") ;;
      regex) t=$(seconds "$report" --tsv --match-case --grep-regex "$pattern" "$log") ;;
    esac
    times[$name]+="$t "
  done
done
med() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
ratio() { awk -v a="$(med "$1")" -v b="$(med "$2")" 'BEGIN {printf "%.1f", a / b}'; }
sessions=$("$report" --by date "$log" | tail -1 | awk '{print $2}')
kept=$("$report" --by date --grep "$literal" "$log" | tail -1 | awk '{print $2}')
echo "log: $log ($(stat -c %s "$log") bytes, $sessions sessions), $reps runs each, medians"
echo "literal '$literal' in $kept sessions; pattern '$pattern'"
printf '%-48s %8s %10s\n' "what" "seconds" "x rg"
printf '%-48s %8s %10s\n' "rg -c -F LITERAL" "$(med rg)" "1.0"
printf '%-48s %8s %10s\n' "rg -c -F -i LITERAL" "$(med rgi)" "1.0"
printf '%-48s %8s %10s\n' "rg -c PATTERN" "$(med rgre)" "1.0"
printf '%-48s %8s %10s\n' "karvex-report --tsv --grep LITERAL (any case)" "$(med grep)" "$(ratio grep rgi) (-i)"
printf '%-48s %8s %10s\n' "karvex-report --tsv --match-case --grep LITERAL" "$(med grepcase)" "$(ratio grepcase rg)"
printf '%-48s %8s %10s\n' "karvex-report --tsv --match-case --grep-regex" "$(med regex)" "$(ratio regex rgre)"
