#!/usr/bin/env bash
# The keyboard alone, in real X windows under a window manager: Shift+F10 opens the grid's
# context menu (its Failed only entry filters the grid), F1 opens About, and in the
# statistics window Tab and Shift+Tab walk the tables and the chart, Enter on a day does
# nothing and Enter on an address filters the grid to its sessions; Ctrl with the keypad's
# plus and minus zooms the text.
#
# Usage: bash keyboard_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" keyboard_e2e "$src" "$work"

# Focus and activation are the window manager's: without one there is nothing to test.
if [ "${KARVEX_E2E_WM:-}" != openbox ]; then
  echo "keyboard_e2e: runs under openbox only"
  exit 77
fi

fresh_work config/Quillbeck
log=$work/keys.log
# Nodes 1, 2 and 3 with 3, 4 and 2 sessions, the third of node 2 failed.
{
  printf 'Log opened\r\n'
  i=0
  for node in 1 2 3 2 1 2 3 2 1; do
    i=$((i + 1))
    t=$(printf '10:%02d' "$i")
    printf '^ 21 Dec 2026 %s:00 Calling 2:5020/%s\r\n' "$t" "$node"
    printf '+ 21 Dec 2026 %s:02    Address : 2:5020/%s\r\n' "$t" "$node"
    if [ "$i" -eq 6 ]; then
      printf '+ 21 Dec 2026 %s:45 Session aborted\r\n' "$t"
    else
      printf '+ 21 Dec 2026 %s:52 Session completed successfully\r\n' "$t"
    fi
  done
} >"$log"
reg=$work/config/Quillbeck/Karvex.reg
escaped=$(printf '%s' "$log" | sed 's/\\/\\\\/g; s/"/\\"/g')
{
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n'
  printf '"Log0"="%s"\n"LRWidth"=dword:%08x\n"LRHeight"=dword:%08x\n' "$escaped" 600 380
} >"$reg"

start_xvfb "$work"
start_program "$program" "$work/config" "$work/program.log"
main=$(window_named Karvex)
activate "$main"
sleep 0.3


# 1. Shift+F10 in the grid: its menu, whose Failed only keeps the one failed session.
xdotool key --clearmodifiers shift+F10
sleep 0.5
xdotool key --clearmodifiers f
title_is "$main" "Karvex - 1 of 9 sessions" "Shift+F10, then F"
xdotool key --clearmodifiers shift+F10
sleep 0.5
xdotool key --clearmodifiers a
title_is "$main" "Karvex" "Shift+F10, then A"

# 2. F1: About, which Esc does not close.
xdotool key --clearmodifiers F1
about=$(window_named About)
activate "$about"
xdotool key --clearmodifiers Escape
sleep 0.3
[ -n "$(xdotool search --onlyvisible --name '^About$' 2>/dev/null || true)" ] ||
  fail "Esc closed the About window"
xdotool key --window "$about" alt+c
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^About$' 2>/dev/null || true)" ] && break
  sleep 0.1
done

# 3. The statistics window: the address table has the focus; Tab reaches the day table,
# where Enter does nothing, and the chart, and comes back to the addresses.
activate "$main"
xdotool key --clearmodifiers ctrl+t
stats=$(window_named "Statistics - $log")
activate "$stats"
sleep 0.3
xdotool key --clearmodifiers Tab Return
sleep 0.5
title_is "$main" "Karvex" "Enter on the day table"
xdotool key --clearmodifiers Tab Tab ctrl+Home Down Return
title_is "$main" "Karvex - 4 of 9 sessions" "Tab three times, the second address, Enter"
# Back the other way: Shift+Tab three times, the first address.
activate "$stats"
sleep 0.3
xdotool key --clearmodifiers shift+Tab shift+Tab shift+Tab ctrl+Home Return
title_is "$main" "Karvex - 3 of 9 sessions" "Shift+Tab three times, the first address, Enter"
alive

# 4. The keypad's plus and minus zoom the text as the main keys do: stored at once.
zoom_is() {
  for _ in $(seq 50); do
    grep -q "^\"TextZoom\"=dword:$(printf '%08x' "$1")" "$reg" && return
    sleep 0.1
  done
  fail "$2: TextZoom is not $1 ($(grep TextZoom "$reg" || echo absent))"
}
activate "$main"
sleep 0.3
xdotool key --clearmodifiers ctrl+KP_Add
zoom_is 110 "Ctrl and the keypad's plus"
xdotool key --clearmodifiers ctrl+KP_Subtract
zoom_is 100 "Ctrl and the keypad's minus"
alive

kill "$program_pid"
echo "keyboard_e2e: ok"
