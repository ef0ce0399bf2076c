#!/usr/bin/env bash
# The small windows' texts at 96, 120, 144 and 192 DPI under Wine: texts_fit_test.exe (its
# cases measure each text by the font it is drawn in) on Wine's display driver under Xvfb,
# in a fresh prefix whose DPI (LogPixels) is set before each run. Qt scales the windows by
# the DPI that Wine reports; the test checks that DPI is the one set, so a setting that did
# not take fails. Each window's picture is kept in WORK_DIR/shots, to be looked at.
#
# Usage: bash dpi_e2e.sh TEXTS_FIT_TEST_EXE SOURCE_DIR WORK_DIR
set -euo pipefail
test_exe=$1
src=$2
work=$3

# shellcheck source=../e2e_lib.sh
. "$src/tests/e2e/e2e_lib.sh" windows_dpi_e2e "$src" "$work"

fresh_work home
mkdir -p "$work/shots"
fresh_wine_prefix ru
wineserver -k 2>/dev/null || true
wineserver -w

# Twice the size of a common screen at 96 DPI, so that 192 DPI leaves as much room.
start_xvfb "$work" 2048x1536
for dpi in 96 120 144 192; do
  # Wine reads the system's DPI when its server starts: the user's value, and the
  # machine's that older versions read.
  for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
  done
  wineserver -k 2>/dev/null || true
  wineserver -w
  rc=0
  KARVEX_EXPECTED_DPI=$dpi KARVEX_SHOTS=$(winepath -w "$work/shots" 2>/dev/null) \
    wine "$test_exe" -platform windows </dev/null >"$work/test-$dpi.txt" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "at $dpi DPI: $(grep -E 'Failure|Expected|Which is|FAILED|error' "$work/test-$dpi.txt" | head -40)"
  for shot in about setup statistics find find-long; do
    [ -s "$work/shots/$shot-${dpi}dpi.png" ] || fail "at $dpi DPI no picture of $shot"
  done
done

# The prefix is made for this test alone; it is most of the disk it takes.
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
echo "$name: ok"
