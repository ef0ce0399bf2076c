#!/usr/bin/env bash
# Enter after a reload, in a real window: the reload hides the grid for its length, which
# hands the focus to the next control (OK), and an Enter meant for the grid would then end
# the program. After F5, after a pick in the drop-down list, after Setup's Ok and after a
# reload that following starts (the log rotated), Enter opens the raw viewer and the
# program runs on.
#
# Usage: bash reload_focus_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" reload_focus_e2e "$src" "$work"
. "$(dirname "$0")/grid_lib.sh"
. "$(dirname "$0")/log_sessions.sh"

fresh_work config/Quillbeck logs
first=$work/logs/first.log
second=$work/logs/second.log
{
  printf 'Log opened\r\n'
  plain_session 09:00:00 2:5020/1
  failed_session 09:10:00 2:5020/2
} >"$first"
{
  printf 'Log opened\r\n'
  plain_session 10:00:00 2:5020/3
} >"$second"
# Both stored, so that Setup's Ok can change the first entry.
reg=$work/config/Quillbeck/Karvex.reg
{
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n'
  printf '"Log0"="%s"\n"Log1"="%s"\n' "$first" "$second"
} >"$reg"

start_xvfb "$work"
start_program "$program" "$work/config" "$work/program.log"
wid=$(main_window_of_size 423 329)
sleep 0.5
IFS=x read -r cw ch <<<"$(client_size "$wid")"

# Enter in the main window opens the viewer, which Esc closes again; $1 says after what.
enter_opens_viewer() {
  local viewer=""
  sleep 0.5
  alive
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  shoot "$wid" "before_$2"
  xdotool key Return
  for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || fail "Enter after $1 ended the program"
    viewer=$(xdotool search --onlyvisible --name '^Log$' 2>/dev/null | head -n1 || true)
    [ -n "$viewer" ] && break
    sleep 0.1
  done
  if [ -z "$viewer" ]; then
    shoot "$wid" "after_$2"
    fail "Enter after $1 did not open the viewer"
  fi
  xdotool windowfocus --sync "$viewer" key Escape
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^Log$' 2>/dev/null || true)" ] && return
    sleep 0.1
  done
  fail "Esc did not close the viewer opened after $1"
}

# 1. F5 in the grid.
keys "$wid" F5
enter_opens_viewer "F5" f5

# 2. A pick in the drop-down list: opened with the mouse, the second entry chosen.
xdotool mousemove --sync --window "$wid" $((48 + 60)) $((ch - 27 + 10)) click 1
sleep 0.5
xdotool key Down Return
enter_opens_viewer "a pick in the drop-down list" pick

# 3. Setup's Ok after the second entry (the one shown) was deleted: the first is loaded.
xdotool mousemove --sync --window "$wid" $((cw - 225 + 36)) $((ch - 27 + 10)) click 1
setup=$(window_named Setup)
settled "$setup"
# The list's second entry (rows of 13 pixels from 32), Delete (224,40), Ok (224,72).
xdotool mousemove --sync --window "$setup" 60 $((32 + 13 + 6)) click 1
xdotool mousemove --sync --window "$setup" $((224 + 44)) $((40 + 12)) click 1
settled "$setup"
xdotool mousemove --sync --window "$setup" $((224 + 44)) $((72 + 12)) click 1
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Setup$' 2>/dev/null || true)" ] && break
  sleep 0.1
done
# The list is stored after the dialog has closed, so on a loaded machine a little later.
for _ in $(seq 50); do
  grep -q '"Log1"' "$reg" || break
  sleep 0.1
done
grep -q '"Log1"' "$reg" && fail "Setup's Ok did not store the shorter list: $(cat "$reg")"
grep -qF "\"Log0\"=\"$first\"" "$reg" || fail "Setup's Ok stored another list: $(cat "$reg")"
enter_opens_viewer "Setup's Ok" setup

# 4. A reload that following starts: the log rotated, a new one under its name.
keys "$wid" Home
mv "$first" "$first.1"
{
  printf 'Log opened again\r\n'
  failed_session 11:00:00 2:5020/4
  plain_session 11:10:00 2:5020/5
} >"$first"
expected=$(report_line "$first" 2)
copied=""
for _ in $(seq 40); do
  copied=$(copy_with "$wid" ctrl+End ctrl+c)
  [ "$copied" = "$expected" ] && break
  sleep 0.1
done
[ "$copied" = "$expected" ] || fail "the rotated log was not loaded again: the last row copies '$copied'"
enter_opens_viewer "a reload that following started" follow

click_ok "$wid"
ended "the OK button"
echo "reload_focus_e2e: ok (F5, a pick, Setup's Ok, a follow reload: Enter opens the viewer)"
