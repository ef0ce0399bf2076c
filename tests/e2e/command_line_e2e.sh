#!/usr/bin/env bash
# The command line: --version prints the version CMake's project() gives, --help the usage,
# both without a display; without a display the program says so in one line and exits 1;
# and `karvex FILE` with no settings at all shows FILE at once, with no first-run prompt,
# and stores nothing of it.
#
# Usage: bash command_line_e2e.sh PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
program=$1
src=$2
work=$3

. "$(dirname "$0")/e2e_lib.sh" command_line_e2e "$src" "$work"
. "$(dirname "$0")/grid_lib.sh"
. "$(dirname "$0")/log_sessions.sh"

fresh_work config

# 1. No window system needed for --version and --help.
version=$(sed -n 's/^project(Karvex VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no version in $src/CMakeLists.txt"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>"$work/err") ||
  fail "--version exited with $?"
[ "$(head -n 1 <<<"$out")" = "karvex $version" ] ||
  fail "--version printed '$out', not 'karvex $version' first"
grep -qx 'Copyright (c) 2026 the Karvex developers' <<<"$out" || fail "--version names no copyright: $out"
grep -q '^License MIT' <<<"$out" || fail "--version names no licence: $out"
[ ! -s "$work/err" ] || fail "--version wrote to standard error: $(cat "$work/err")"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help 2>"$work/err") || fail "--help exited with $?"
grep -q '^Usage: karvex \[options\] \[FILE\.\.\.\]$' <<<"$out" || fail "--help printed no usage: $out"
[ ! -s "$work/err" ] || fail "--help wrote to standard error: $(cat "$work/err")"
for option in --help --version; do
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" $option >/dev/full 2>/dev/null
  code=$?
  set -e
  [ "$code" -eq 1 ] || fail "$option to a full disk exited with $code, not 1"
done
# A usage error is one, display or not (Qt's own options are no error).
set +e
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --no-such-option >/dev/null 2>"$work/err"
code=$?
set -e
[ "$code" -eq 2 ] || fail "an unknown option without a display exited with $code, not 2"
grep -q "^karvex: Unknown option 'no-such-option'" "$work/err" || fail "unclear usage error: $(cat "$work/err")"

# 2. No display: one line on standard error, nothing on standard output, exit code 1.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" \
  "$program" "$work/none.log" >"$work/out" 2>"$work/err"
code=$?
set -e
[ "$code" -eq 1 ] || fail "without a display the exit code was $code, not 1: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "without a display something went to standard output: $(cat "$work/out")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without a display not one line: $(cat "$work/err")"
grep -q '^karvex: cannot connect to a display' "$work/err" || fail "unclear message: $(cat "$work/err")"

# 3. A log named on the command line, with no settings at all.
log="$work/logs/named on the command line.log"
mkdir -p "$work/logs"
{
  plain_session 09:00:00 2:5020/1
  failed_session 09:10:00 2:5020/2
  plain_session 09:20:00 2:5020/3
} >"$log"
reg=$work/config/Quillbeck/Karvex.reg

start_xvfb "$work"
start_program "$program" "$work/config" "$work/program.log" "$log"

# The log has no unreadable session, so the main window (423 x 329 without stored sizes)
# comes without any message before it, and no Setup dialog ever shows.
wid=$(main_window_of_size 423 329)
[ -z "$(xdotool search --onlyvisible --name '^Setup$' 2>/dev/null || true)" ] ||
  fail "a Setup dialog appeared"

colours=$(colours_of "$wid" window '#30B50F' '#FF0000')
grep -qi '#30B50F' <<<"$colours" || fail "no green (48,181,15) session text: the log was not shown"
grep -qi '#FF0000' <<<"$colours" || fail "no red failed session: the log was not shown"

click_ok "$wid"
ended "the OK button"
grep -q '"Log0"' "$reg" && fail "the log of this run was stored: $(cat "$reg")"
grep -qi '^"LRWidth"=dword:' "$reg" || fail "the close stored no size: $(cat "$reg")"
echo "command_line_e2e: ok (karvex $version, no display: exit 1, $log shown and not stored)"
