#!/usr/bin/env bash
# What a screen reader hears, over the accessibility bus of a real desktop (AT-SPI): the
# drop-down list is named "Log file" and holds the log's path; each of the grid's rows has
# a header object named by the row and described by its outcome, and the flag and the
# padlock cells say "failed" and "password-protected" (the walk is screen_reader_walk.py);
# and the progress window's gauge says each percentage it shows as a value change.
#
# Usage: bash screen_reader_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" screen_reader_e2e "$src" "$work"

# What the layer is told does not depend on frames: once is enough.
if [ "${KARVEX_E2E_WM:-}" = openbox ]; then
  echo "screen_reader_e2e: runs without a window manager only"
  exit 77
fi
for tool in dbus-daemon /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing (scripts/install-deps test installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  fail "pyatspi is missing (scripts/install-deps test installs python3-pyatspi)"

fresh_work config/Quillbeck
log=$work/three.log
{
  printf 'Log opened\r\n'
  printf '^ 21 Dec 2026 10:00:00 Calling 2:5020/1\r\n+ 21 Dec 2026 10:00:02    Address : 2:5020/1\r\n'
  printf '+ 21 Dec 2026 10:00:52 Session completed successfully\r\n'
  printf '^ 21 Dec 2026 11:00:00 Calling 2:5020/2\r\n+ 21 Dec 2026 11:00:02    Address : 2:5020/2\r\n'
  printf -- '- 21 Dec 2026 11:00:45 Session aborted: carrier lost\r\n'
  printf '^ 21 Dec 2026 12:00:00 Answering incoming call\r\n+ 21 Dec 2026 12:00:02    Address : 2:5020/3\r\n'
  printf '+ 21 Dec 2026 12:00:03 Password-protected session\r\n'
  printf '+ 21 Dec 2026 12:00:52 Session completed successfully\r\n'
} >"$log"
escaped=$(printf '%s' "$log" | sed 's/\\/\\\\/g; s/"/\\"/g')
{
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n'
  printf '"Log0"="%s"\n' "$escaped"
} >"$work/config/Quillbeck/Karvex.reg"

start_xvfb "$work"
# A session bus of the test's own, and the accessibility bus on it.
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 \
  3>"$work/dbus.pid")
export DBUS_SESSION_BUS_ADDRESS
pids+=("$(cat "$work/dbus.pid")")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=("$!")

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_program "$program" "$work/config" "$work/program.log"
window_named Karvex >/dev/null
/usr/bin/python3 "$(dirname "$0")/screen_reader_walk.py" "$log" ||
  fail "the walk found the faults above"
alive
kill "$program_pid"

# 2. The progress window's gauge as it fills: a value change for each percentage it shows,
# heard by a listener that was there before the program. A log of 200 sessions: the load
# at the start sets the gauge's range, then moves it from 0 % to 99 % before the last
# session, so one object says exactly 100 changes.
big=$work/two_hundred.log
{
  printf 'Log opened\r\n'
  for i in $(seq 200); do
    t=$(printf '%02d:%02d' $((i / 60)) $((i % 60)))
    printf '^ 21 Dec 2026 10:%s Calling 2:5020/%s\r\n' "$t" "$i"
    printf '+ 21 Dec 2026 10:%s Session completed successfully\r\n' "$t"
  done
} >"$big"
escaped=$(printf '%s' "$big" | sed 's/\\/\\\\/g; s/"/\\"/g')
{
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n'
  printf '"Log0"="%s"\n' "$escaped"
} >"$work/config/Quillbeck/Karvex.reg"
/usr/bin/python3 "$(dirname "$0")/screen_reader_events.py" 20 >"$work/events.txt" 2>&1 &
listener=$!
pids+=("$listener")
for _ in $(seq 100); do
  grep -q '^ready$' "$work/events.txt" && break
  sleep 0.1
done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_program "$program" "$work/config" "$work/program.log"
window_named Karvex >/dev/null
# The load says its hundred changes within moments; the listener ends after its time.
for _ in $(seq 100); do
  [ "$(grep -v '^ready$' "$work/events.txt" | sort | uniq -c | awk '$1 == 100' | wc -l)" -ge 1 ] &&
    break
  sleep 0.1
done
alive
kill "$program_pid" "$listener" 2>/dev/null || true
grep -v '^ready$' "$work/events.txt" | sort | uniq -c | awk '$1 == 100 { found = 1 } END { exit !found }' ||
  fail "no object said 100 value changes in a load: $(grep -v '^ready$' "$work/events.txt" | sort | uniq -c)"
echo "screen_reader_e2e: ok"
