#!/usr/bin/env bash
# Following the log in a real window: a session that another process appends shows within
# 2 s without any action and becomes the current row; Ctrl+C then puts that session's line
# on the clipboard, equal to the first ten fields of the report's --tsv line for it.
#
# Usage: bash follow_copy_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" follow_copy_e2e "$src" "$work"
. "$(dirname "$0")/grid_lib.sh"
. "$(dirname "$0")/log_sessions.sh"

fresh_work config logs
log=$work/logs/mailer.log
{
  printf 'Log opened by the mailer\r\n'
  plain_session 09:00:00 2:5020/1
  failed_session 09:10:00 2:5020/2
  plain_session 09:20:00 2:5020/3
} >"$log"

start_xvfb "$work"
start_program "$program" "$work/config" "$work/program.log" "$log"
wid=$(main_window_of_size 423 329)
sleep 0.5

# The last row is current after the load: Ctrl+C copies the third session.
copied=$(copy_with "$wid" ctrl+c)
[ "$copied" = "$(report_line "$log" 3)" ] ||
  fail "Ctrl+C after the load copied '$copied', not the report's '$(report_line "$log" 3)'"

# The mailer appends a session, in a process of its own.
bash -c ". '$(dirname "$0")/log_sessions.sh'; plain_session 09:30:00 2:5020/44 >>'$log'"
appended=$(date +%s%N)
expected=$(report_line "$log" 4)
[ "$expected" != "$(report_line "$log" 3)" ] || fail "the appended session reads like the third"
copied=""
while :; do
  copied=$(copy_with "$wid" ctrl+c)
  [ "$copied" = "$expected" ] && break
  # The one wait on the clock the follow allows itself: 2 s.
  [ $(($(date +%s%N) - appended)) -lt 2000000000 ] ||
    fail "2 s after the append the current row copies '$copied', not '$expected'"
  sleep 0.1
done
shoot "$wid" followed

# The rows before it are still the log's first three.
copied=$(copy_with "$wid" ctrl+Home shift+Down shift+Down ctrl+c)
[ "$copied" = "$(report_line "$log" 1 | head -n1; report_line "$log" 2 | head -n1; report_line "$log" 3)" ] ||
  fail "the first three rows copy '$copied'"

click_ok "$wid"
ended "the OK button"
echo "follow_copy_e2e: ok (appended session current within 2 s, copied as the report prints it)"
