#!/usr/bin/env bash
# The raw viewer, the Setup dialog and the About window in real X windows: the viewer opens
# where the settings put it, by the LOG button, Enter and a double click, closes by Esc and
# stores where it was moved and how it was sized, and opens there again; Cancel in Setup
# stores nothing; the About window shows its address in blue and ignores Esc. Positions and
# sizes are the frames' (none without a window manager); the tool windows' client areas
# keep their designed sizes.
#
# Usage: bash viewer_dialogs_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
# With KARVEX_E2E_WM=openbox the windows are framed by a window manager.
# With KARVEX_SCREENSHOT_DIR=DIR the pictures taken on the way are also copied to DIR.
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" viewer_dialogs_e2e "$src" "$work"

settings_with_sample 500 400
printf '"left"=dword:%08x\n"top"=dword:%08x\n"width"=dword:%08x\n"height"=dword:%08x\n' \
  60 70 520 300 >>"$reg"

start_xvfb "$work"
start_program "$program" "$work/config" "$work/program.log"

# Waits until no visible window is named exactly $1 (up to 10 s).
gone() {
  for _ in $(seq 100); do
    alive
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ] && return
    sleep 0.1
  done
  fail "the window named $1 is still open"
}
# "X,Y WxH" of window $1's frame.
where() {
  outer "$1"
}
stored() {
  grep -i "^\"$1\"=dword:" "$reg" | sed 's/.*dword://' || true
}

# The main window at its stored size; the sample's one unreadable session is reported in a
# message box captioned Karvex as well.
found=$(main_window_answering 500x400)
main=${found% *}
sleep 0.3
IFS=x read -r cw ch <<<"$(client_size "$main")"

# 1. LOG on the first row: the viewer where the settings put it.
xdotool mousemove --sync --window "$main" 100 24 click 1
xdotool mousemove --sync --window "$main" $((cw - 150 + 36)) $((ch - 27 + 10)) click 1
viewer=$(window_named Log)
[ "$(where "$viewer")" = "60,70 520x300" ] || fail "the viewer opened at $(where "$viewer")"
sleep 0.3
shoot "$viewer" viewer
# Text in the box above the button: dark pixels there, none of them on a blank box.
dark=$(convert "$work/viewer.png" -crop 500x200+0+0 +repage -threshold 40% -negate \
  -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$dark" -gt 50 ] || fail "the viewer shows no text ($dark dark pixels)"

# Moved and resized, then closed by Esc: its frame is stored, left, top, height, width.
xdotool windowsize --sync "$viewer" 600 350
xdotool windowmove --sync "$viewer" 30 40
sleep 0.3
# Under a window manager the move places the client area, and the frame goes round it.
moved=$(where "$viewer")
[ "$moved" != "60,70 520x300" ] || fail "the viewer was neither moved nor resized"
xdotool windowfocus --sync "$viewer" key Escape
gone Log
got="$((16#$(stored left))),$((16#$(stored top))) $((16#$(stored width)))x$((16#$(stored height)))"
[ "$got" = "$moved" ] || fail "the viewer's frame was $moved, the close stored $got: $(cat "$reg")"

# 2. Enter in the grid and a double click open it again, where it was closed.
xdotool windowfocus --sync "$main"
xdotool mousemove --sync --window "$main" 100 40 click 1
sleep 0.2
xdotool key Return
viewer=$(window_named Log)
[ "$(where "$viewer")" = "$moved" ] || fail "the viewer came back at $(where "$viewer"), not $moved"
xdotool windowfocus --sync "$viewer" key Escape
gone Log
# Not where the pointer already is: a move there would wait for motion that never comes.
xdotool mousemove --sync --window "$main" 120 41 click --repeat 2 --delay 80 1
viewer=$(window_named Log)
xdotool windowfocus --sync "$viewer" key Escape
gone Log

# 3. Setup, with the program's icon; a file chosen by typing its name into the open-file
#    dialog and Enter, after which nothing of that dialog is left on the screen (its list
#    of completions stood over the main window and took the next click); a path typed and
#    then Cancel: nothing stored.
before=$(cat "$reg")
xdotool windowfocus --sync "$main" key alt+s
setup=$(window_named Setup)
[ "$(where "$setup" | cut -d' ' -f1) $(client_size "$setup")" = "246,187 322x137" ] ||
  fail "the Setup dialog is at $(where "$setup") with a client area of $(client_size "$setup")"
icon=$(xprop -id "$setup" _NET_WM_ICON 2>&1 | head -c 200) || true
[[ $icon == *=* ]] || fail "the Setup window shows no icon: $icon"
xdotool mousemove --sync --window "$setup" $((184 + 12)) $((8 + 10)) click 1
open_dialog=$(window_named Open)
xdotool windowfocus --sync "$open_dialog"
sleep 0.3
# Slowly, so that the list of completions shows before Enter.
xdotool type --delay 40 "$log"
sleep 0.5
xdotool key Return
gone Open
sleep 1
left=$(for w in $(xdotool search --onlyvisible --class karvex 2>/dev/null); do
  [ "$w" = "$main" ] || [ "$w" = "$setup" ] || echo "$w"
done)
[ -z "$left" ] || fail "windows left after the open-file dialog closed: $left"
xdotool windowfocus --sync "$setup"
sleep 0.2
xdotool type --delay 5 --window "$setup" "/not/added.log"
xdotool key --window "$setup" Escape Return
sleep 0.3
[ -n "$(xdotool search --onlyvisible --name '^Setup$' 2>/dev/null || true)" ] ||
  fail "Esc or Enter closed the Setup dialog"
shoot "$setup" setup
xdotool key --window "$setup" alt+c
gone Setup
[ "$(cat "$reg")" = "$before" ] || fail "Cancel changed the settings: $(cat "$reg")"

# 4. The logo opens the About window: the address in blue; Esc leaves it open, Close ends it.
xdotool mousemove --sync --window "$main" 20 $((ch - 17)) click 1
about=$(window_named About)
[ "$(where "$about" | cut -d' ' -f1) $(client_size "$about")" = "223,203 371x89" ] ||
  fail "the About window is at $(where "$about") with a client area of $(client_size "$about")"
sleep 0.3
shoot "$about" about
colours=$(convert "$work/about.png" -format %c histogram:info:-)
grep -qi '#0000FF' <<<"$colours" || fail "no blue address in the About window"
xdotool windowfocus --sync "$about" key Escape
sleep 0.3
[ -n "$(xdotool search --onlyvisible --name '^About$' 2>/dev/null || true)" ] ||
  fail "Esc closed the About window"
xdotool key --window "$about" alt+c
gone About

# 5. OK ends the program.
click_ok "$main"
ended "the OK button"
echo "viewer_dialogs_e2e: ok (viewer geometry kept, Setup cancelled, About)"
