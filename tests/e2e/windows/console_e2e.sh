#!/usr/bin/env bash
# What the zip's programs write where a Windows user reads it, in a fresh Wine prefix
# under a Russian locale:
# - karvex-report.exe on a console reads right whatever the console's code page: what the
#   console's screen shows is what the report writes to a file (UTF-8), Russian headings
#   and a Cyrillic address included, on code pages 866 and 1252;
# - karvex.exe --help, --version and a usage error, started from cmd, print on cmd's
#   console and the exit code reaches %ERRORLEVEL%; started with no standard streams on a
#   console (as Windows starts a window program from cmd), they print there too; started
#   without a console (from the desktop), they show the text in a message box.
#
# The console's screen is read back by console_run.exe (console_run.cpp beside this
# script) with ReadConsoleOutputCharacterW: the screen holds characters, so bytes written
# in the wrong code page show there as they would to the user. Wine gives a program such
# a console (its screen kept by Wine, drawn on the terminal) only when it is started on a
# terminal, so console_run is started on a pseudo-terminal (script(1)); Wine's console
# window would need a display and cannot be read from outside.
#
# Usage: bash console_e2e.sh ZIP SOURCE_DIR WORK_DIR CONSOLE_RUN_EXE VERSION
set -euo pipefail
zip=$1
src=$2
work=$3
console_run=$4
version=$5

# shellcheck source=../e2e_lib.sh
. "$src/tests/e2e/e2e_lib.sh" windows_console_e2e "$src" "$work"

fresh_work home
(cd "$work" && cmake -E tar xf "$zip")
dir=$(echo "$work"/karvex-*-win64)
[ -f "$dir/karvex.exe" ] || fail "no karvex.exe in $zip"
cp "$console_run" "$dir/console_run.exe"

fresh_wine_prefix ru
cd "$dir"

screen_file=$work/screen.txt

# on_console MODE CODEPAGE COMMAND...: runs COMMAND through console_run on a terminal 200
# columns wide; the screen is in $screen_file, the exit code in $rc.
on_console() {
  local mode=$1 code_page=$2
  shift 2
  rm -f "$screen_file"
  {
    echo 'stty cols 200 rows 60'
    printf 'exec wine console_run.exe'
    printf ' %q' "$mode" "$code_page" "$screen_file" "$@"
    echo
  } >"$work/on_console.sh"
  rc=0
  DISPLAY='' script -qec "bash $work/on_console.sh" /dev/null </dev/null >"$work/terminal.txt" 2>&1 ||
    rc=$?
  [ -f "$screen_file" ] || fail "console_run read no screen for '$*': $(cat "$work/terminal.txt")"
}

# The report: the screen against the same run's output to a file, each line without its
# trailing blanks (a screen has none). The first cases' headings are Russian and one
# address Cyrillic; the next two write their messages (Russian, and the system's reason)
# on standard error. The arguments of a case are separated by |.
filters=$src/tests/fixtures/report/filters.log
empty=$src/tests/fixtures/report/empty.log
cases=(
  "$filters"
  "--by|address|$filters"
  "$empty"
  "$work/no such.log"
  "--help"
)
for code_page in 866 1252; do
  for c in "${cases[@]}"; do
    IFS='|' read -ra args <<<"$c"
    on_console screen "$code_page" karvex-report.exe "${args[@]}"
    expected_rc=0
    DISPLAY='' wine karvex-report.exe "${args[@]}" >"$work/file.txt" 2>&1 </dev/null ||
      expected_rc=$?
    sed 's/ *$//' "$work/file.txt" >"$work/expected.txt"
    diff "$work/expected.txt" "$screen_file" >"$work/diff.txt" ||
      fail "code page $code_page, karvex-report ${args[*]}: the console shows other text than the file holds: $(cat "$work/diff.txt")"
    [ "$rc" = "$expected_rc" ] ||
      fail "code page $code_page, karvex-report ${args[*]}: exit code $rc on the console, $expected_rc to a file"
  done
done
on_console screen 866 karvex-report.exe "$filters"
grep -q '^A  P  Дата  *Время  *Адрес ' "$screen_file" ||
  fail "no Russian headings on the console: $(head -n1 "$screen_file")"
grep -q 'УЗЕЛ-Север' "$screen_file" || fail "no Cyrillic address on the console: $(cat "$screen_file")"
on_console screen 866 karvex-report.exe "$empty"
grep -q 'Лог-файл пуст' "$screen_file" ||
  fail "the empty log's message is not Russian on the console: $(cat "$screen_file")"

# karvex.exe from cmd: a batch file, so that %ERRORLEVEL% is read after the program ends.
# "TEXT|EXIT CODE|ARGUMENT" per case.
viewer_cases=(
  "karvex $version|0|--version"
  "Usage: karvex |0|--help"
  "karvex: Unknown option 'bogus'.|2|--bogus"
)
for c in "${viewer_cases[@]}"; do
  IFS='|' read -r text code arg <<<"$c"
  printf '@echo off\r\nkarvex.exe %s\r\necho exit=%%ERRORLEVEL%%\r\n' "$arg" >run.bat
  on_console screen 866 cmd /c run.bat
  grep -qF "$text" "$screen_file" || fail "cmd, karvex $arg: '$text' not on the console: $(cat "$screen_file")"
  grep -qx "exit=$code" "$screen_file" ||
    fail "cmd, karvex $arg: %ERRORLEVEL% is not $code: $(cat "$screen_file")"

  on_console screen-nostreams 866 karvex.exe "$arg"
  grep -qF "$text" "$screen_file" ||
    fail "no streams, karvex $arg: '$text' not on the console: $(cat "$screen_file")"
  [ "$rc" = "$code" ] || fail "no streams, karvex $arg: exit code $rc, not $code"
done

# Without a console: a message box captioned Karvex with the text, plain (the option
# names and quotes as written), answered by console_run.
# Wine's desktop process, started without a display above, would serve no window now.
wineserver -k 2>/dev/null || true
wineserver -w
start_xvfb "$work"
for c in "${viewer_cases[@]}"; do
  IFS='|' read -r text code arg <<<"$c"
  rm -f "$work/box.txt"
  rc=0
  wine console_run.exe detached "$work/box.txt" karvex.exe "$arg" </dev/null \
    >"$work/detached.txt" 2>&1 || rc=$?
  [ -f "$work/box.txt" ] || fail "no console, karvex $arg: no window was shown: $(cat "$work/detached.txt")"
  [ "$(head -n1 "$work/box.txt")" = Karvex ] ||
    fail "no console, karvex $arg: the window is captioned '$(head -n1 "$work/box.txt")'"
  grep -qF "$text" "$work/box.txt" ||
    fail "no console, karvex $arg: '$text' not in the message box: $(cat "$work/box.txt")"
  [ "$rc" = "$code" ] || fail "no console, karvex $arg: exit code $rc, not $code"
done

# Redirected, the viewer's answer goes to the file in UTF-8, as the report's does.
rc=0
DISPLAY='' wine karvex.exe --bogus </dev/null >"$work/out.txt" 2>"$work/err.txt" || rc=$?
[ "$rc" = 2 ] || fail "karvex --bogus 2>file: exit code $rc, not 2"
grep -qF "Unknown option 'bogus'" "$work/err.txt" || fail "karvex --bogus 2>file: $(cat "$work/err.txt")"

# The prefix is made for this test alone; it is most of the disk it takes.
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
echo "$name: ok"
