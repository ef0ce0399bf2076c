#!/usr/bin/env bash
# A large log in the real window (Xvfb; openbox with KARVEX_E2E_WM=openbox): it is loaded
# from the command line, End makes the last session current and LOG shows its bytes, which
# must be the file's own from the offset the report gives it. Prints the window's peak
# memory after the load (VmHWM), the memory per session over the window's with a tiny log,
# and the load's seconds.
#   bench/big_window_check.sh LOG [WORK_DIR]
# Build first: cmake --preset release && cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(realpath "$1")
work=${2:-$(mktemp -d)}
program=$PWD/build/release/src/ui/karvex
report=$PWD/build/release/src/report/karvex-report
export KARVEX_REPORT=$report

. tests/e2e/e2e_lib.sh big_window_check "$PWD" "$work"
. tests/e2e/grid_lib.sh

mkdir -p "$work/config" "$work/tiny"
start_xvfb "$work"

# The peak memory of the program once its main window shows with its rows loaded.
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$program_pid/status"; }

build/release/bench/karvex-genlog --sessions 100 "$work/tiny/tiny.log" >/dev/null
start_program "$program" "$work/config" "$work/tiny/program.log" "$work/tiny/tiny.log"
tiny_wid=$(main_window_of_size 423 329)
sleep 1
tiny_peak=$(peak_kib)
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
[ -z "$(xdotool search --onlyvisible --name '^Karvex' 2>/dev/null || true)" ] ||
  fail "the tiny log's window $tiny_wid stayed"

started=$(date +%s%N)
start_program "$program" "$work/config" "$work/program.log" "$log"
wid=$(main_window_of_size 423 329)
# The window shows once the load is over (the progress window comes first).
loaded=$(date +%s%N)
sleep 1
peak=$(peak_kib)

# The last session: its offset and length as the report reads them.
last=$("$report" --json "$log" | tail -n 1)
offset=$(sed -n 's/.*"offset":\([0-9]*\).*/\1/p' <<<"$last")
length=$(sed -n 's/.*"length":\([0-9]*\).*/\1/p' <<<"$last")
sessions=$(sed -n 's/.*"row":\([0-9]*\).*/\1/p' <<<"$last")
if [ -z "$offset" ] || [ -z "$length" ]; then fail "no last session in the report: $last"; fi

keys "$wid" ctrl+End Return
viewer=$(window_named Log)
sleep 0.5
text=$(copy_with "$viewer" Tab ctrl+a ctrl+c)
expected=$(
  tail -c "+$((offset + 1))" "$log" | head -c "$length" | tr -d '\r' | iconv -f CP1251 -t UTF-8
  echo .
)
[ "$text" = "$expected" ] || fail "LOG on the last row shows '${text:0:300}', not '${expected:0:300}'"

awk -v p="$peak" -v t="$tiny_peak" -v n="$sessions" -v s="$started" -v l="$loaded" -v o="$offset" \
  'BEGIN {printf "sessions %d, last at offset %s shown right\npeak %d KiB (tiny log %d KiB): %.1f bytes a session\nload until the window showed: %.1f s\n", n, o, p, t, (p - t) * 1024 / n, (l - s) / 1e9}'
