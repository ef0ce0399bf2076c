#!/usr/bin/env bash
# The program in a real X window on the sample log: the window appears at its stored outer
# size with the session grid painted (green rows of successful sessions, red ones of failed
# sessions); Home and End move the current row; Tab from the grid and Enter press OK, which
# ends the program. Three runs in a row that do not resize store exactly the sizes they were
# started with, the main window's and the raw viewer's, which each run opens and closes; a
# run that resizes stores the new outer size.
#
# Usage: bash main_window_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
# With KARVEX_E2E_WM=openbox the runs are under a window manager (every window framed).
# With KARVEX_SCREENSHOT=FILE the window's picture is also copied to FILE.
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" main_window_e2e "$src" "$work"

settings_with_sample 640 400
printf '"left"=dword:%08x\n"top"=dword:%08x\n"width"=dword:%08x\n"height"=dword:%08x\n' \
  100 120 500 300 >>"$reg"
start_xvfb "$work"

stored() {
  local hex
  hex=$(grep -i "^\"$1\"=dword:" "$reg" | sed 's/.*dword://') || fail "no $1 stored: $(cat "$reg")"
  echo $((16#$hex))
}

# Starts the program and sets `wid` to its main window, found by its outer size $1 (WxH).
# The sample log holds a session with a number that cannot be read: its load ends with one
# message box (captioned Karvex like the main window) before the main window shows, and
# never more than one, however many sessions have such errors.
open_main() {
  local want=$1 found messages
  start_program "$program" "$work/config" "$work/program.log"
  found=$(main_window_answering "$want")
  read -r wid messages <<<"$found"
  [ "$messages" -le 1 ] || fail "expected at most one message box about unreadable sessions, saw $messages"
  # A frame that comes late must not change the size once it has settled.
  sleep 0.5
  [ "$(outer "$wid")" = "$(outer "$wid" | cut -d' ' -f1) $want" ] ||
    fail "the window changed to $(outer "$wid") after it appeared at $want"
}

# The viewer opened by the LOG button is where the settings put it, also once its frame has
# settled; Esc closes it. $1: the main window's client width, $2 its height.
viewer_where_stored() {
  local viewer shown
  xdotool mousemove --sync --window "$wid" $(($1 - 150 + 36)) $(($2 - 27 + 10)) click 1
  viewer=$(window_named Log)
  sleep 0.5
  shown=$(outer "$viewer")
  [ "$shown" = "100,120 500x300" ] || fail "run $run: the viewer opened at $shown"
  xdotool windowfocus --sync "$viewer" key Escape
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name '^Log$' 2>/dev/null || true)" ] && break
    sleep 0.1
  done
  got="$(stored left),$(stored top) $(stored width)x$(stored height)"
  [ "$got" = "100,120 500x300" ] || fail "run $run: the viewer's close stored $got"
}

# The colour of one pixel of window $1's client area at ($2, $3).
colour_at() {
  import -window "$1" "$work/probe.png"
  convert "$work/probe.png" -format "%[hex:p{$2,$3}]" info:
}

# Whether that pixel turns $4 within a few seconds: a loaded machine repaints late.
colour_becomes() {
  local _
  for _ in $(seq 40); do
    [ "$(colour_at "$1" "$2" "$3")" = "$4" ] && return 0
    sleep 0.25
  done
  return 1
}

# 1. The first run: the painted grid, Home and End, then Tab and Enter on OK.
run=1
open_main 640x400
colours=$(colours_of "$wid" window '#30B50F' '#FF0000')
grep -qi '#30B50F' <<<"$colours" || fail "no green (48,181,15) session text in the window"
grep -qi '#FF0000' <<<"$colours" || fail "no red failed-session text or flag in the window"
grep -qi '#999999' <<<"$colours" || fail "no grey header row in the window"
if [ -n "${KARVEX_SCREENSHOT:-}" ]; then cp "$work/window.png" "$KARVEX_SCREENSHOT"; fi

# The first and the last of the sample's eight sessions are plain successful ones: a
# selected one is filled green, an unselected one black. Rows are 15 pixels high under the
# 16 of the header; the probe lies right of the short address text.
sessions=$(grep -c '^\^' "$log")
first_y=$((16 + 7))
last_y=$((16 + 15 * (sessions - 1) + 7))
probe_x=320
xdotool windowfocus --sync "$wid"
colour_becomes "$wid" $probe_x $last_y 30B50F || fail "the last row is not current after the load"
xdotool key Home
colour_becomes "$wid" $probe_x $first_y 30B50F || fail "Home did not make the first row current"
[ "$(colour_at "$wid" $probe_x $last_y)" = 000000 ] || fail "after Home the last row is still selected"
xdotool key End
colour_becomes "$wid" $probe_x $last_y 30B50F || fail "End did not make the last row current"
[ "$(colour_at "$wid" $probe_x $first_y)" = 000000 ] || fail "after End the first row is still selected"

IFS=x read -r cw ch <<<"$(client_size "$wid")"
viewer_where_stored "$cw" "$ch"

# The grid has the focus; Tab moves it to OK, and Enter presses the focused button.
xdotool windowfocus --sync "$wid"
xdotool mousemove --sync --window "$wid" $probe_x $last_y click 1
sleep 0.2
xdotool key Tab
sleep 0.2
xdotool key Return
ended "Tab and Enter on OK"
[ "$(stored LRWidth)x$(stored LRHeight)" = 640x400 ] ||
  fail "run 1 stored $(stored LRWidth)x$(stored LRHeight), not 640x400"

# 2. Two more runs without resizing: the same size, again and again.
for run in 2 3; do
  open_main 640x400
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  viewer_where_stored "$WIDTH" "$HEIGHT"
  click_ok "$wid"
  ended "the OK button"
  [ "$(stored LRWidth)x$(stored LRHeight)" = 640x400 ] ||
    fail "run $run stored $(stored LRWidth)x$(stored LRHeight), not 640x400"
done

# 3. A run that resizes: the close stores the outer size the window then has.
open_main 640x400
xdotool windowsize "$wid" 700 450
for _ in $(seq 50); do
  [ "$(client_size "$wid")" = 700x450 ] && break
  sleep 0.1
done
[ "$(client_size "$wid")" = 700x450 ] || fail "the window was not resized: $(client_size "$wid")"
sleep 0.3
size=$(outer "$wid" | cut -d' ' -f2)
click_ok "$wid"
ended "the OK button"
[ "$(stored LRWidth)x$(stored LRHeight)" = "$size" ] ||
  fail "the resized window was $size, the close stored $(stored LRWidth)x$(stored LRHeight)"
grep -qF "\"Log0\"=\"$escaped\"" "$reg" || fail "the log list was lost: $(cat "$reg")"
echo "main_window_e2e: ok (${KARVEX_E2E_WM:-none}: 640x400 and the viewer kept over three runs, Home, End, Tab+Enter, resized to $size)"
