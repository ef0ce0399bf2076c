#!/usr/bin/env bash
# The setup program as a user runs it, in a fresh Wine prefix: installed silently (/S) for
# the current user, with its Start-menu shortcut, "Open with Karvex" on .log files and its
# entry in Apps; karvex.exe started from the installed folder shows the log that Log0
# names; the silent uninstall then leaves no file and no key of its own, and keeps the
# settings.
#
# Usage: bash setup_e2e.sh SETUP SOURCE_DIR WORK_DIR
set -euo pipefail
setup=$1
src=$2
work=$3

# shellcheck source=../e2e_lib.sh
. "$src/tests/e2e/e2e_lib.sh" windows_setup_e2e "$src" "$work"

fresh_work home
fresh_wine_prefix system

reg() { DISPLAY='' wine reg "$@" </dev/null 2>/dev/null; }
# The data of a value, or nothing when the value or its key is missing.
value() {
  reg query "$1" /v "$2" | tr -d '\r' | awk -v n="$2" '$1 == n {$1 = ""; $2 = ""; sub(/^  /, ""); print}'
}
has_key() { reg query "$1" >/dev/null; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

DISPLAY='' wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the setup exited with $?"
wineserver -w

local_appdata=$(DISPLAY='' wine cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')
appdata=$(DISPLAY='' wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')
folder=$(unix_path "$local_appdata\\Programs\\Karvex")
[ -f "$folder/karvex.exe" ] || fail "no karvex.exe in $folder"
[ -f "$folder/karvex-report.exe" ] || fail "no karvex-report.exe in $folder"
[ -f "$folder/uninstall.exe" ] || fail "no uninstall.exe in $folder"
[ -f "$folder/platforms/qwindows.dll" ] || fail "no platforms/qwindows.dll in $folder"
shortcut=$(unix_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Karvex.lnk")
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"

uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Karvex'
version=$(basename "$setup" | sed -E 's/^karvex-(.*)-setup\.exe$/\1/')
[ "$(value "$uninstall" DisplayName)" = "Karvex" ] || fail "the uninstall key has no DisplayName"
[ "$(value "$uninstall" DisplayVersion)" = "$version" ] || fail "DisplayVersion is not $version"
[ "$(value "$uninstall" Publisher)" = "Quillbeck" ] || fail "Publisher is not Quillbeck"
case "$(value "$uninstall" DisplayIcon)" in
  *'\Programs\Karvex\karvex.exe,0') ;;
  *) fail "DisplayIcon is '$(value "$uninstall" DisplayIcon)'" ;;
esac
size=$(value "$uninstall" EstimatedSize)
if [ -z "$size" ] || [ $((size)) -lt 1000 ]; then fail "EstimatedSize is '$size' (KiB)"; fi
verb='HKCU\Software\Classes\SystemFileAssociations\.log\shell\Karvex'
[ "$(value "$verb" '(Default)')" = "Open with Karvex" ] ||
  [ "$(reg query "$verb" /ve | tr -d '\r' | grep -c 'Open with Karvex')" = 1 ] ||
  fail "no \"Open with Karvex\" for .log files"
has_key 'HKCU\Software\Classes\Applications\karvex.exe' || fail "karvex.exe is not among the programs"

# The installed program on the log that Log0 names.
cp "$src/samples/sample.log" "$work/sample.log"
settings='HKCU\Software\Quillbeck\Karvex'
reg add "$settings" /v Log0 /t REG_SZ /d "$(winepath -w "$work/sample.log")" /f >/dev/null
wineserver -w
start_xvfb "$work"
wine "$folder/karvex.exe" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
main=""
for _ in $(seq 600); do
  alive
  box=0
  for w in $(xdotool search --onlyvisible --name '^Karvex$' 2>/dev/null); do
    geo=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    WIDTH=0 HEIGHT=0
    eval "$geo"
    # Taller than any message box.
    if [ "$HEIGHT" -ge 250 ]; then
      main=$w
    elif [ "$WIDTH" -gt 200 ]; then
      # The sample's one unreadable session is reported in a message box.
      xdotool windowfocus --sync "$w" key Return 2>/dev/null || true
      box=1
    fi
  done
  [ -n "$main" ] && [ "$box" = 0 ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "the installed karvex.exe showed no main window: $(cat "$work/program.log")"
colours=""
for _ in $(seq 50); do
  sleep 0.2
  import -window "$main" "$work/window.png"
  colours=$(convert "$work/window.png" -format %c histogram:info:-)
  grep -qi '#30B50F' <<<"$colours" && break
done
grep -qi '#30B50F' <<<"$colours" || fail "the installed karvex.exe shows no session of the log"
# Its closing is the zip's test's matter: here it is ended with the Wine server, and the
# uninstaller starts a new one.
wineserver -k 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
wineserver -w

DISPLAY='' wine "$folder/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller exited with $?"
# It runs on from a copy of itself in the temporary folder, so that it can remove itself.
wineserver -w
if [ -e "$folder" ]; then fail "left behind: $(cd "$folder" && find . | tr '\n' ' ')"; fi
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
if has_key "$uninstall"; then fail "the uninstall key is still there"; fi
if has_key "$verb"; then fail "\"Open with Karvex\" is still there"; fi
if has_key 'HKCU\Software\Classes\Applications\karvex.exe'; then fail "karvex.exe is still among the programs"; fi
[ -n "$(value "$settings" Log0)" ] || fail "the silent uninstall removed the settings"
echo "$name: ok"
