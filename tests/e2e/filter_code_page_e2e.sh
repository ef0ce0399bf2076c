#!/usr/bin/env bash
# The grid's context menu in a real window, opened by the menu key and worked by its
# mnemonics: "Failed only" shows the failed rows alone and says so in the title, and LOG on
# one of them shows that session's bytes; "Code page" / CP866 changes what the grid shows
# for a CP866 log (the copied row then equals the report's with --encoding CP866), and the
# choice is stored as CodePage.
#
# Usage: bash filter_code_page_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" filter_code_page_e2e "$src" "$work"
. "$(dirname "$0")/grid_lib.sh"
. "$(dirname "$0")/log_sessions.sh"

fresh_work config logs
log=$work/logs/cp866.log
# "Москва" and "Тверь" in CP866.
moscow=$'2:5020/\x8c\xae\xe1\xaa\xa2\xa0'
tver=$'2:5020/\x92\xa2\xa5\xe0\xec'
{
  printf 'Log opened by the mailer\r\n'
  plain_session 09:00:00 "$moscow"
  failed_session 09:10:00 "$tver"
  plain_session 09:20:00 2:5020/3
  failed_session 09:30:00 2:5020/4
} >"$log"
reg=$work/config/Quillbeck/Karvex.reg

start_xvfb "$work"
start_program "$program" "$work/config" "$work/program.log" "$log"
wid=$(main_window_of_size 423 329)
sleep 0.5

# 1. Failed only: rows 1 and 2 show sessions 2 and 4.
keys "$wid" Menu f
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$wid")" = "Karvex - 2 of 4 sessions" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowname "$wid")" = "Karvex - 2 of 4 sessions" ] ||
  fail "the title says '$(xdotool getwindowname "$wid")' with Failed only"
shoot "$wid" failed_only

# Enter in the grid (the LOG button's key there) on row 1 shows the bytes of session 2, the
# first failed one.
keys "$wid" ctrl+Home Return
viewer=$(window_named Log)
sleep 0.3
# The CLOSE button has the focus first; the text is the next stop.
text=$(copy_with "$viewer" Tab ctrl+a ctrl+c)
expected=$(
  failed_session 09:10:00 "$tver" | tr -d '\r' | iconv -f CP1251 -t UTF-8
  echo .
)
[ "$text" = "$expected" ] || fail "LOG on the first failed row shows '$text', not '$expected'"
keys "$viewer" Escape
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Log$' 2>/dev/null || true)" ] && break
  sleep 0.1
done

# 2. All sessions again, then the code page: what the grid shows of row 1 changes.
keys "$wid" Menu a
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$wid")" = "Karvex" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowname "$wid")" = "Karvex" ] || fail "All sessions left the title at '$(xdotool getwindowname "$wid")'"
keys "$wid" ctrl+Home
sleep 0.3
shoot "$wid" cp1251
before=$(copy_with "$wid" ctrl+c)
[ "$before" = "$(report_line "$log" 1)" ] || fail "row 1 copies '$before' in Windows-1251"
keys "$wid" Menu g c
sleep 0.5
shoot "$wid" cp866
after=$(copy_with "$wid" ctrl+c)
[ "$after" = "$(report_line "$log" 1 CP866)" ] || fail "row 1 copies '$after' in CP866"
grep -q 'Москва' <<<"$after" || fail "no Москва in '$after'"
[ "$(compare -metric AE "$work/cp1251.png" "$work/cp866.png" null: 2>&1 || true)" != 0 ] ||
  fail "the grid looks the same in both code pages"

click_ok "$wid"
ended "the OK button"
grep -q '^"CodePage"="CP866"' "$reg" || fail "CodePage was not stored: $(cat "$reg")"
echo "filter_code_page_e2e: ok (Failed only with LOG, CP866 shown, copied and stored)"
