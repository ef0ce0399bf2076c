#!/usr/bin/env bash
# The find window in a real window under a window manager, by the keyboard alone: Ctrl+F,
# a regular expression looked for in the sessions' text (Enter moves to the session that
# holds it, as Ctrl+C then shows), the same in its own case finds nothing, "Matching
# sessions only" follows the query, and a pattern that is not valid changes nothing.
#
# Usage: bash find_pattern_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" find_pattern_e2e "$src" "$work"
. "$(dirname "$0")/grid_lib.sh"
. "$(dirname "$0")/log_sessions.sh"

# Focus and activation are the window manager's: without one there is nothing to test.
if [ "${KARVEX_E2E_WM:-}" != openbox ]; then
  echo "find_pattern_e2e: runs under openbox only"
  exit 77
fi

fresh_work config logs
log=$work/logs/mailer.log
{
  printf 'Log opened by the mailer\r\n'
  plain_session 09:00:00 2:5020/1
  failed_session 09:10:00 2:5020/2
  # Only this one's file has digits in its name.
  printf '^ 21 Dec 2026 09:20:00 Calling 2:5020/3\r\n'
  printf "+ 21 Dec 2026 09:20:00 Receiving 'mail42.pkt' (12,000b)\r\n"
  printf "+ 21 Dec 2026 09:20:00 2000 cps, Received 'mail42.pkt'\r\n"
  printf '+ 21 Dec 2026 09:20:00 Session completed successfully\r\n'
  plain_session 09:30:00 2:5020/4
} >"$log"

start_xvfb "$work"
start_program "$program" "$work/config" "$work/program.log" "$log"
main=$(main_window_of_size 423 329)
activate "$main"
sleep 0.3

# What Ctrl+C copies from the main window: the current row.
current_row() {
  copy_with "$main" ctrl+c
}
# Turns "Matching sessions only" in the grid's menu on or off.
matching_only() {
  activate "$main"
  xdotool key --clearmodifiers shift+F10
  sleep 0.5
  xdotool key --clearmodifiers m
}

keys "$main" ctrl+Home
[ "$(current_row)" = "$(report_line "$log" 1)" ] || fail "Ctrl+Home did not make the first row current"

# 1. A pattern in any case, in the sessions' text: Enter moves to the third session.
activate "$main"
xdotool key --clearmodifiers ctrl+f
find=$(window_named Find)
activate "$find"
xdotool type --delay 20 'MAIL\d+\.PKT'
# The text, then "in the session's text", "Regular expression", "Match case".
xdotool key --clearmodifiers Tab space Tab space Return
third=$(report_line "$log" 3)
row=""
for _ in $(seq 50); do
  row=$(current_row)
  [ "$row" = "$third" ] && break
  sleep 0.1
done
[ "$row" = "$third" ] || fail "Enter on the pattern made '$row' current, not the third session"
settled "$find"
shoot "$find" find_pattern

# 2. In its own case the pattern matches nothing: the filter by it shows no session.
activate "$find"
xdotool key --clearmodifiers Tab space Return
sleep 0.5
[ "$(current_row)" = "$third" ] || fail "a pattern that matches nothing moved the row"
matching_only
title_is "$main" "Karvex - 0 of 4 sessions" "Matching sessions only in the pattern's own case"
matching_only
title_is "$main" "Karvex" "Matching sessions only again"

# 3. In any case again, the filter keeps the third session only. The filter's entry shows
# the find window with its text selected, as Ctrl+F does.
activate "$find"
xdotool key --clearmodifiers Tab Tab Tab space
matching_only
title_is "$main" "Karvex - 1 of 4 sessions" "Matching sessions only in any case"

# 4. A pattern that is not valid: said in the find window; the filter stays as it was.
activate "$main"
xdotool key --clearmodifiers ctrl+f
activate "$find"
xdotool type --delay 20 'MAIL('
xdotool key --clearmodifiers Return
sleep 0.5
settled "$find"
shoot "$find" find_invalid
title_is "$main" "Karvex - 1 of 4 sessions" "a pattern that is not valid"
[ "$(current_row)" = "$third" ] || fail "a pattern that is not valid moved the row"

click_ok "$main"
ended "the OK button"
echo "find_pattern_e2e: ok (a pattern and its case through Enter and the filter, an invalid one said)"
