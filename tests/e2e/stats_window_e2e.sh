#!/usr/bin/env bash
# The statistics window in a real X window under a window manager: Ctrl+T in the main
# window opens it on a log of several days and nodes, its chart paints the days' bars
# green and red, Esc closes it, and the settings then hold its geometry under its own
# names beside the main window's.
#
# Usage: bash stats_window_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
# With KARVEX_SCREENSHOT_DIR set, the picture of the whole screen with the window open is
# copied there as stats_window.png.
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" stats_window_e2e "$src" "$work"

command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps test installs it)"

fresh_work config/Quillbeck
log=$work/nodes.log
# Six days of calls to a dozen nodes: most sessions receive and send a file, about one in
# six is aborted. A fixed generator, so that every run draws the same picture.
awk 'BEGIN {
  seed = 7
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", mon, " ")
  printf "Log opened\r\n"
  for (day = 18; day <= 23; day++) {
    calls = 8 + (day * 7) % 9
    for (c = 0; c < calls; c++) {
      seed = (seed * 1103515245 + 12345) % 2147483648
      node = int(seed / 65536) % 12
      d = sprintf("%02d Dec 2026", day)
      h = 6 + int(c * 16 / calls)
      t = sprintf("%02d:%02d", h, (c * 7) % 60)
      printf "^ %s %s:00 Calling 2:5020/%d\r\n", d, t, 100 + node * 17
      printf "+ %s %s:02    Address : 2:5020/%d\r\n", d, t, 100 + node * 17
      size = 2000 + (seed % 900) * (node + 1) * 1500
      printf "+ %s %s:03 Receiving '\''MAIL%d.PKT'\'' (%db)\r\n", d, t, c, size
      printf "+ %s %s:40 Received '\''MAIL%d.PKT'\''\r\n", d, t, c
      if (seed % 6 == 0) {
        printf "+ %s %s:45 Session aborted: carrier lost\r\n", d, t
        continue
      }
      printf "+ %s %s:41 Sending '\''OUT\\REPLY%d.PKT'\'' (%db)\r\n", d, t, c, int(size / 3) + 100
      printf "+ %s %s:50 Sent '\''REPLY%d.PKT'\''\r\n", d, t, c
      printf "+ %s %s:52 Session completed successfully\r\n", d, t
    }
  }
}' >"$log"
reg=$work/config/Quillbeck/Karvex.reg
escaped=$(printf '%s' "$log" | sed 's/\\/\\\\/g; s/"/\\"/g')
{
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n'
  printf '"Log0"="%s"\n"LRWidth"=dword:%08x\n"LRHeight"=dword:%08x\n' "$escaped" 600 380
} >"$reg"

start_xvfb "$work"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

start_program "$program" "$work/config" "$work/program.log"
main=$(window_named Karvex)
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key --clearmodifiers ctrl+t
stats=$(window_named "Statistics - $log")

# The chart paints once the window is on the screen: wait for its bars.
colours=$(colours_of "$stats" stats '#30B50F' '#FF0000')
grep -qi '#30B50F' <<<"$colours" || fail "no green bars of successful sessions in the chart"
grep -qi '#FF0000' <<<"$colours" || fail "no red bars of failed sessions in the chart"
import -window root "$work/stats_window.png"
if [ -n "${KARVEX_SCREENSHOT_DIR:-}" ]; then cp "$work/stats_window.png" "$KARVEX_SCREENSHOT_DIR/"; fi

# A new size, so that what the close stores cannot be a value of before.
xdotool windowsize "$stats" 800 560
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$stats")"
  [ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 560 ] && break
  sleep 0.1
done
[[ $WIDTH -eq 800 && $HEIGHT -eq 560 ]] || fail "the window was not resized: ${WIDTH}x$HEIGHT"
sleep 0.3
xdotool windowactivate --sync "$stats" 2>/dev/null || xdotool windowfocus --sync "$stats"
xdotool key --clearmodifiers Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "^Statistics" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^Statistics" >/dev/null 2>&1 && fail "Esc left the window open"
alive

dword() { grep -i "^\"$1\"=dword:" "$reg" | sed 's/.*dword://' | tr -d '\r'; }
for v in StatsLeft StatsTop StatsWidth StatsHeight; do
  [ -n "$(dword "$v")" ] || fail "no $v in the settings: $(cat "$reg")"
done
# The outer frame: the client area and the window manager's border.
stored_width=$((16#$(dword StatsWidth)))
stored_height=$((16#$(dword StatsHeight)))
[[ $stored_width -ge 800 && $stored_width -lt 840 ]] ||
  fail "StatsWidth $stored_width is not the outer width of an 800 wide window"
[[ $stored_height -ge 560 && $stored_height -lt 620 ]] ||
  fail "StatsHeight $stored_height is not the outer height of a 560 high window"
grep -q '^"width"=' "$reg" && fail "the raw viewer's width was written by the statistics window"
grep -qF "\"Log0\"=\"$escaped\"" "$reg" || fail "the log list was lost: $(cat "$reg")"

kill "$program_pid"
echo "stats_window_e2e: ok (stored ${stored_width}x$stored_height)"
