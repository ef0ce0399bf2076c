#!/usr/bin/env bash
# The program in a real X window on the sample log: the window appears with the session
# grid painted (green rows of successful sessions, red ones of failed sessions), the OK
# button closes it, and the settings then hold the window's outer size.
#
# Usage: bash main_window_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
# With KARVEX_SCREENSHOT=FILE the window's picture is also copied to FILE.
set -euo pipefail
program=$1
src=$2
work=$3

name=main_window_e2e
. "$(dirname "$0")/e2e_lib.sh"

settings_with_sample 640 400

start_xvfb "$work"

start_program "$program" "$work/config" "$work/program.log"

# The sample log holds a session with a number that cannot be read: its load ends with one
# message box (captioned Karvex like the main window) before the main window shows. However
# many sessions have such errors, there is never more than one.
wid=""
messages=0
seen=""
for _ in $(seq 300); do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
  for w in $(xdotool search --onlyvisible --name '^Karvex$' 2>/dev/null); do
    geo=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    eval "$geo"
    if [ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 400 ]; then
      wid=$w
    elif [ "$WIDTH" -eq 115 ] && [ "$HEIGHT" -eq 67 ]; then
      : # the progress window of the load, untitled, so named after the program
    else
      case " $seen " in
        *" $w "*) ;;
        *)
          seen="$seen $w"
          messages=$((messages + 1))
          import -window "$w" "$work/message$messages.png"
          ;;
      esac
      xdotool windowfocus --sync "$w" key Return 2>/dev/null || true
    fi
  done
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no 640x400 window named Karvex appeared: $(cat "$work/program.log")"
[ "$messages" -le 1 ] || fail "expected at most one message box about unreadable sessions, saw $messages"
eval "$(xdotool getwindowgeometry --shell "$wid")"
geometry="${WIDTH}x${HEIGHT}"

shot=$work/window.png
colours=""
for _ in $(seq 30); do
  sleep 0.2
  import -window "$wid" "$shot"
  colours=$(convert "$shot" -format %c histogram:info:-)
  if grep -qi '#30B50F' <<<"$colours" && grep -qi '#FF0000' <<<"$colours"; then
    break
  fi
done
grep -qi '#30B50F' <<<"$colours" || fail "no green (48,181,15) session text in the window"
grep -qi '#FF0000' <<<"$colours" || fail "no red failed-session text or flag in the window"
grep -qi '#999999' <<<"$colours" || fail "no grey header row in the window"
if [ -n "${KARVEX_SCREENSHOT:-}" ]; then cp "$shot" "$KARVEX_SCREENSHOT"; fi

# A new size, so that what the close stores cannot be what the settings held before.
xdotool windowsize "$wid" 700 450
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" -eq 700 ] && [ "$HEIGHT" -eq 450 ] && break
  sleep 0.1
done
[ "$WIDTH" -eq 700 ] && [ "$HEIGHT" -eq 450 ] || fail "the window was not resized: ${WIDTH}x$HEIGHT"
sleep 0.3

# The OK button: 73 x 21 at (CW - 75, CH - 27).
xdotool mousemove --window "$wid" $((WIDTH - 75 + 36)) $((HEIGHT - 27 + 10)) click 1
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then fail "the OK button did not end the program"; fi
wait "$program_pid" || fail "the program exited with $?: $(cat "$work/program.log")"

grep -qi "^\"LRWidth\"=dword:$(printf '%08x' "$WIDTH")" "$reg" ||
  fail "LRWidth is not the window's width $WIDTH: $(cat "$reg")"
grep -qi "^\"LRHeight\"=dword:$(printf '%08x' "$HEIGHT")" "$reg" ||
  fail "LRHeight is not the window's height $HEIGHT: $(cat "$reg")"
grep -qF "\"Log0\"=\"$escaped\"" "$reg" || fail "the log list was lost: $(cat "$reg")"
echo "main_window_e2e: ok (opened at $geometry, closed at ${WIDTH}x$HEIGHT)"
