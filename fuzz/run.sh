#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while:
#   fuzz/run.sh [-j JOBS] [SECONDS] [TARGET...]
# Without targets every target runs; -j runs that many at once (one core each, default 1).
# Corpora grow under build/fuzz/corpus/; a finding is written to build/fuzz/ as crash-*.
# Each target's log is build/fuzz/TARGET.log; its last lines give exec/s and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=1
if [ "${1:-}" = -j ]; then
  jobs=$2
  shift 2
fi
seconds=${1:-60}
shift || true
all=(fuzz_convert fuzz_index_sessions fuzz_parse_session fuzz_settings_file fuzz_settings_cycle
  fuzz_grid_text)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

# Leaks at exit inside system libraries (the font cache Qt fills) are the tests' known ones.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
cd build/fuzz
rm -rf seeds && ./fuzz/karvex_fuzz_seeds seeds

run() {
  local t=$1 len
  local -a seeds
  case $t in
    fuzz_convert) seeds=(seeds/convert); len=64 ;;
    fuzz_index_sessions) seeds=(seeds/index); len=8192 ;;
    fuzz_parse_session) seeds=(seeds/parse); len=4096 ;;
    fuzz_settings_file) seeds=(seeds/settings); len=4096 ;;
    fuzz_settings_cycle) seeds=(seeds/settings); len=4096 ;;
    fuzz_grid_text) seeds=(seeds/grid seeds/parse); len=4096 ;;
    *) echo "unknown target $t" >&2; touch "$t.failed"; return ;;
  esac
  mkdir -p "corpus/$t"
  rm -f "$t.failed"
  if ! "./fuzz/$t" -max_total_time="$seconds" -max_len="$len" -print_final_stats=1 \
      "corpus/$t" "${seeds[@]}" >"$t.log" 2>&1; then
    echo "$t found a fault: see build/fuzz/$t.log" >&2
    touch "$t.failed"
  fi
}

summary() {
  local t=$1
  echo "== $t (${seconds}s)"
  # The last status line has the coverage (cov), features (ft) and exec/s.
  grep -E '^#[0-9]+' "$t.log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
    "$t.log" || true
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  summary "$t"
  [ ! -e "$t.failed" ] || status=1
done
exit $status
