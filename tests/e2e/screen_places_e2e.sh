#!/usr/bin/env bash
# Windows on the screen, in real windows (framed by a window manager under openbox):
# places stored on a larger screen, or edited by hand, come back wholly inside the screen;
# the statistics window's stored size comes back unchanged run after run; without a stored
# place it opens beside the main window, and it is never larger than the screen, on a
# small screen and at a scale of 2.
#
# Usage: bash screen_places_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
# With KARVEX_SCREENSHOT_DIR=DIR the pictures of the whole screen are also copied to DIR.
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" screen_places_e2e "$src" "$work"
. "$(dirname "$0")/grid_lib.sh"
. "$(dirname "$0")/log_sessions.sh"

fresh_work config/Quillbeck logs
log=$work/logs/mailer.log
{
  printf 'Log opened\r\n'
  plain_session 09:00:00 2:5020/1
  failed_session 09:10:00 2:5020/2
  plain_session 09:20:00 2:5020/3
} >"$log"
reg=$work/config/Quillbeck/Karvex.reg
escaped=$(printf '%s' "$log" | sed 's/\\/\\\\/g; s/"/\\"/g')
# The settings file with Log0 and the values "NAME=NUMBER"... given.
settings() {
  {
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n'
    printf '"Log0"="%s"\n' "$escaped"
    local v
    for v in "$@"; do printf '"%s"=dword:%08x\n' "${v%=*}" "${v#*=}"; done
  } >"$reg"
}
stored() {
  local hex
  hex=$(grep -i "^\"$1\"=dword:" "$reg" | sed 's/.*dword://' | tr -d '\r') || fail "no $1 stored: $(cat "$reg")"
  echo $((16#$hex))
}
# "X,Y WxH" as the settings hold the statistics window's place.
stored_stats() {
  echo "$(stored StatsLeft),$(stored StatsTop) $(stored StatsWidth)x$(stored StatsHeight)"
}

# Fails unless the frame "X,Y WxH" ($2) of the window called $1 lies wholly on the screen.
inside() {
  local x y w h sw sh
  IFS=', x' read -r x y w h <<<"$2"
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  [[ $x -ge 0 && $y -ge 0 && $((x + w)) -le $sw && $((y + h)) -le $sh ]] ||
    fail "the $1 at $2 is not wholly on the ${sw}x$sh screen"
}
# A fresh X server of size $1 (WxH), the earlier one and its programs ended.
new_screen() {
  cleanup
  pids=()
  start_xvfb "$work" "$1"
}
# Starts the program and waits for its main window; sets wid.
open_main() {
  start_program "$program" "$work/config" "$work/program.log"
  wid=$(window_named Karvex)
  sleep 0.5
}
# Opens the statistics window with Ctrl+T; sets stats to it, once its frame has settled.
open_stats() {
  keys "$wid" ctrl+t
  stats=$(window_named "Statistics - $log")
  sleep 0.7
}
# Closes the statistics window by Esc and the program by the OK button.
close_all() {
  xdotool windowactivate --sync "$stats" 2>/dev/null || xdotool windowfocus --sync "$stats"
  xdotool key --clearmodifiers Escape
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Statistics" >/dev/null 2>&1 || break
    sleep 0.1
  done
  click_ok "$wid"
  ended "the OK button"
}
screen_shot() {
  import -window root "$work/$1.png"
  if [ -n "${KARVEX_SCREENSHOT_DIR:-}" ]; then cp "$work/$1.png" "$KARVEX_SCREENSHOT_DIR/"; fi
}

# 1. Places from a larger screen, and hand-edited values, on a 1024 x 768 screen: the main
#    window shrunk to the screen, the viewer moved inside with its size, the statistics
#    window's far-off place and huge size made one the screen shows.
new_screen 1024x768
settings LRWidth=1400 LRHeight=1000 left=1500 top=900 width=800 height=525 \
  StatsLeft=100000 StatsTop=100000 StatsWidth=100000 StatsHeight=2147483647
open_main
inside "main window" "$(outer "$wid")"
keys "$wid" End Return
viewer=$(window_named Log)
sleep 0.5
[ "$(outer "$viewer")" = "224,243 800x525" ] ||
  fail "the viewer stored at 1500,900 800x525 opened at $(outer "$viewer")"
xdotool windowfocus --sync "$viewer" key Escape
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Log$' 2>/dev/null || true)" ] && break
  sleep 0.1
done
open_stats
inside "statistics window" "$(outer "$stats")"
close_all
inside "statistics window as stored" "$(stored_stats)"

# 2. Three runs with the statistics window at a stored place: it comes back unchanged.
settings LRWidth=500 LRHeight=400 StatsLeft=300 StatsTop=100 StatsWidth=600 StatsHeight=450
for run in 1 2 3; do
  open_main
  open_stats
  [ "$(outer "$stats")" = "300,100 600x450" ] ||
    fail "run $run: the statistics window stored at 300,100 600x450 opened at $(outer "$stats")"
  close_all
  [ "$(stored_stats)" = "300,100 600x450" ] || fail "run $run stored $(stored_stats)"
done

# 3. A small screen, no stored place: beside the main window (of its smallest width, so
#    that there is room beside it), on the screen.
new_screen 1024x600
settings LRWidth=423 LRHeight=329
open_main
open_stats
main_at=$(outer "$wid")
stats_at=$(outer "$stats")
screen_shot stats_1024x600
inside "statistics window" "$stats_at"
IFS=', x' read -r mx _ mw _ <<<"$main_at"
IFS=', x' read -r sx _ sw _ <<<"$stats_at"
[[ $sx -ge $((mx + mw)) || $((sx + sw)) -le $mx ]] ||
  fail "the statistics window at $stats_at covers the main window at $main_at"
close_all

# 4. Scale 2 on a 1600 x 1000 screen, no stored place: never larger than the screen.
new_screen 1600x1000
settings LRWidth=500 LRHeight=400
QT_SCALE_FACTOR=2 open_main
open_stats
screen_shot stats_scale2
inside "statistics window at scale 2" "$(outer "$stats")"
close_all
echo "screen_places_e2e: ok"
