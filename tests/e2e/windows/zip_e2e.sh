#!/usr/bin/env bash
# The Windows zip as a user gets it: unpacked into a fresh Wine prefix on Xvfb, karvex.exe
# loads the log that Log0 names in the registry, paints failed rows red and plain
# successful ones green, Enter opens the Log window, and at close the sizes are in the
# registry as REG_DWORD values. F5 and then Enter open the Log window too.
#
# Usage: bash zip_e2e.sh ZIP SOURCE_DIR WORK_DIR
# With KARVEX_SCREENSHOT=FILE the main window's picture is also copied to FILE.
set -euo pipefail
zip=$1
src=$2
work=$3

# shellcheck source=../e2e_lib.sh
. "$src/tests/e2e/e2e_lib.sh" windows_zip_e2e "$src" "$work"

fresh_work home
(cd "$work" && cmake -E tar xf "$zip")
exe=$(echo "$work"/karvex-*-win64/karvex.exe)
[ -f "$exe" ] || fail "no karvex.exe in $zip"

fresh_wine_prefix ru

# The showcase log reads without a message, so that nothing stands between F5 and Enter.
cp "$src/samples/showcase.log" "$work/sample.log"
key='HKCU\Software\Quillbeck\Karvex'
reg() { DISPLAY='' wine reg "$@" </dev/null 2>/dev/null; }
reg add "$key" /v Log0 /t REG_SZ /d "$(winepath -w "$work/sample.log")" /f >/dev/null
reg add "$key" /v LRWidth /t REG_DWORD /d 640 /f >/dev/null
reg add "$key" /v LRHeight /t REG_DWORD /d 400 /f >/dev/null
wineserver -w

# "TYPE VALUE" of a value of the key, VALUE in decimal.
stored() {
  local line
  line=$(reg query "$key" /v "$1" | tr -d '\r' | awk -v n="$1" '$1 == n {print $2, $3}')
  [ -n "$line" ] || return 0
  echo "${line% *} $((${line#* }))"
}

start_xvfb "$work"
wine "$exe" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# A message box captioned Karvex, like the main window, is answered (none on this log);
# the main window is the wide one.
main=""
for _ in $(seq 600); do
  alive
  for w in $(xdotool search --onlyvisible --name '^Karvex$' 2>/dev/null); do
    geo=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    WIDTH=0
    eval "$geo"
    if [ "$WIDTH" -ge 600 ]; then
      main=$w
    elif [ "$WIDTH" -gt 200 ]; then
      xdotool windowfocus --sync "$w" key Return 2>/dev/null || true
    fi
  done
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "no main window appeared: $(cat "$work/program.log")"

shot=$work/window.png
colours=""
for _ in $(seq 50); do
  sleep 0.2
  import -window "$main" "$shot"
  colours=$(convert "$shot" -format %c histogram:info:-)
  grep -qi '#30B50F' <<<"$colours" && grep -qi '#FF0000' <<<"$colours" && break
done
grep -qi '#30B50F' <<<"$colours" || fail "no green (48,181,15) session text in the window"
grep -qi '#FF0000' <<<"$colours" || fail "no red failed-session text or flag in the window"
if [ -n "${KARVEX_SCREENSHOT:-}" ]; then cp "$shot" "$KARVEX_SCREENSHOT"; fi

# F5 loads the log again, hiding the grid meanwhile; Enter in the grid then opens the Log
# window on the current row (it never presses OK, the next control); Esc closes it.
xdotool windowfocus --sync "$main" key F5
sleep 1
alive
xdotool windowfocus --sync "$main" key Return
viewer=$(window_named Log)
xdotool windowfocus --sync "$viewer" key Escape
for _ in $(seq 100); do
  [ -n "$(stored left)" ] && break
  sleep 0.1
done
[ -n "$(stored left)" ] || fail "the Log window stored nothing at its close"

# A new size, so that what the close stores cannot be what was planted.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowsize "$main" $((WIDTH + 60)) $((HEIGHT + 50))
sleep 0.5
xdotool windowfocus --sync "$main" key alt+o  # the OK button
ended "Alt+O (the OK button)" 150

[ "$(stored LRWidth)" = "REG_DWORD 700" ] || fail "LRWidth is '$(stored LRWidth)', not REG_DWORD 700"
[ "$(stored LRHeight)" = "REG_DWORD 450" ] || fail "LRHeight is '$(stored LRHeight)', not REG_DWORD 450"
for v in left top width height; do
  case "$(stored $v)" in
    "REG_DWORD "*) ;;
    *) fail "the Log window's $v is '$(stored $v)', not a REG_DWORD" ;;
  esac
done
echo "$name: ok"
