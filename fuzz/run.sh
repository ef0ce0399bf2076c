#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while: fuzz/run.sh [SECONDS] [TARGET...]
# Corpora grow under build/fuzz/corpus/; a finding is written to build/fuzz/ as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_convert fuzz_index_sessions fuzz_parse_session)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
cd build/fuzz
rm -rf seeds && ./fuzz/karvex_fuzz_seeds seeds
status=0
for t in "${targets[@]}"; do
  case $t in
    fuzz_convert) seeds=seeds/convert; len=64 ;;
    fuzz_index_sessions) seeds=seeds/index; len=8192 ;;
    fuzz_parse_session) seeds=seeds/parse; len=4096 ;;
    *) echo "unknown target $t" >&2; exit 2 ;;
  esac
  mkdir -p "corpus/$t"
  echo "== $t for ${seconds}s"
  if ! "./fuzz/$t" -max_total_time="$seconds" -max_len="$len" -print_final_stats=1 \
      "corpus/$t" "$seeds" >"$t.log" 2>&1; then
    echo "$t found a fault: see build/fuzz/$t.log" >&2
    status=1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$t.log" || true
done
exit $status
