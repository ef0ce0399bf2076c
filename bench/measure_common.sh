# Sourced by bench/measure_*.sh (after `set -euo pipefail`): the repository as the current
# folder, the build to measure, a temporary folder removed at the end, medians, and the log
# to measure: the one given, or a generated one of 1 GiB, read into the page cache.
#   . "$(dirname "$0")/measure_common.sh"
# shellcheck shell=bash
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit
build=${build:-build/release}
# shellcheck disable=SC2034  # used by the scripts that source this
report=${KARVEX_REPORT:-$build/src/report/karvex-report}  # another build to compare with
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
# The median of the numbers in a list separated by spaces.
median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }

# Sets log to the given log, or else to a log of SIZE (default 1G) generated in the
# temporary folder, and reads it into the page cache.
use_log() {  # [LOG] [SIZE]
  log=${1:-}
  if [ -z "$log" ]; then
    log=$work/gib.log
    "$build/bench/karvex-genlog" --bytes "${2:-1G}" "$log" >/dev/null
  fi
  cat "$log" >/dev/null
}

# Prints "seconds peak_kib" of one run of the command, its output dropped.
seconds_and_peak() {
  /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1
}
