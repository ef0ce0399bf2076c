#!/usr/bin/env bash
# The first start in a real X window with no settings at all: the program asks for the log
# files, the Setup dialog takes a typed path with Add and Ok, the main window then shows
# that log's sessions, and after the close the settings hold the path as Log0.
#
# Usage: bash first_run_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
# With KARVEX_E2E_WM=openbox the windows are framed by a window manager.
# With KARVEX_SCREENSHOT_DIR=DIR the pictures taken on the way are also copied to DIR.
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" first_run_e2e "$src" "$work"

fresh_work config logs
[ -s "$src/samples/sample.log" ] || fail "no sample log in $src/samples"
log=$work/logs/sample.log
cp "$src/samples/sample.log" "$log"
reg=$work/config/Quillbeck/Karvex.reg

start_xvfb "$work"

start_program "$program" "$work/config" "$work/program.log"

# Left click at client coordinates (x, y) of window $1.
click() {
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

# 1. The prompt: a message box captioned Karvex, before any main window.
prompt=$(window_named Karvex)
IFS=x read -r WIDTH HEIGHT <<<"$(outer "$prompt" | cut -d' ' -f2)"
[ "$WIDTH" -lt 423 ] || fail "the first Karvex window is ${WIDTH}x$HEIGHT, not a message box"
shoot "$prompt" prompt
[ -e "$reg" ] || fail "the settings key was not created before the prompt"
grep -q '"Log0"' "$reg" && fail "Log0 is stored before the user chose anything"
xdotool windowfocus --sync "$prompt" key Return

# 2. The Setup dialog: the path typed into the edit (it has the focus), Add, then Ok.
setup=$(window_named Setup)
[ "$(client_size "$setup")" = 322x137 ] || fail "the Setup dialog is $(client_size "$setup")"
settled "$setup"
xdotool windowfocus --sync "$setup"
xdotool type --delay 5 --window "$setup" "$log"
click "$setup" $((224 + 44)) $((8 + 12))  # Add
sleep 0.3
shoot "$setup" setup
click "$setup" $((224 + 44)) $((72 + 12))  # Ok

# 3. The main window on the chosen log. The sample log holds one session with a number that
#    cannot be read; its load ends with one more message box, captioned Karvex too.
found=$(main_window_answering 423x329)
read -r wid messages <<<"$found"
[ "$messages" -ge 1 ] || fail "no message about the sample's unreadable session"
grep -q '"Log0"' "$reg" || fail "Ok stored no Log0: $(cat "$reg")"

colours=$(colours_of "$wid" window '#30B50F' '#FF0000')
grep -qi '#30B50F' <<<"$colours" || fail "no green (48,181,15) session text in the window"
grep -qi '#FF0000' <<<"$colours" || fail "no red failed-session text or flag in the window"
grep -qi '#999999' <<<"$colours" || fail "no grey header row in the window"

# 4. Close with the OK button (73 x 21 at CW - 75, CH - 27); the settings keep the path,
#    and the size the window had: the default outer size of a first start.
click_ok "$wid"
ended "the OK button"

escaped=$(printf '%s' "$log" | sed 's/\\/\\\\/g; s/"/\\"/g')
grep -qF "\"Log0\"=\"$escaped\"" "$reg" || fail "Log0 does not hold $log: $(cat "$reg")"
grep -q '"Log1"' "$reg" && fail "more than one log stored: $(cat "$reg")"
grep -qi '^"LRWidth"=dword:000001a7' "$reg" || fail "the close stored another width: $(cat "$reg")"
grep -qi '^"LRHeight"=dword:00000149' "$reg" || fail "the close stored another height: $(cat "$reg")"
echo "first_run_e2e: ok (prompt, Setup with $log, grid, Log0 stored)"
