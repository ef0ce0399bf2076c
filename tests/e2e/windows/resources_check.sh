#!/usr/bin/env bash
# The resources of both programs in the Windows zip, as Explorer and the system loader read
# them: an icon group with every size from 16 to 256 pixels (the 64 x 64 one in 256
# colours), a version resource naming the product, its maker, the version of project()
# and the licence, and a manifest that asks for per-monitor DPI awareness v2, long paths
# and common controls 6, names Windows 10 and 11, and leaves the ANSI code page alone.
#
# Usage: bash resources_check.sh ZIP VERSION WORK_DIR
set -euo pipefail
zip=$1
version=$2
work=$3

fail() {
  echo "resources_check: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip")
command -v wrestool >/dev/null || fail "wrestool is missing (icoutils)"

for program in karvex karvex-report; do
  exe=$(echo "$work"/karvex-*-win64/$program.exe)
  [ -f "$exe" ] || fail "no $program.exe in $zip"
  list=$(wrestool -l "$exe")
  for type in 'type=group_icon' 'type=version' '--type=24 '; do
    grep -q -- "$type" <<<"$list" || fail "$program.exe has no $type resource: $list"
  done

  wrestool -x --type=14 "$exe" >"$work/$program.ico"
  sizes=$(icotool -l "$work/$program.ico" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2@\3/' | tr '\n' ' ')
  [ "$sizes" = "16x16@32 20x20@32 24x24@32 32x32@32 40x40@32 48x48@32 64x64@8 96x96@32 128x128@32 256x256@32 " ] ||
    fail "$program.exe's icon has the sizes '$sizes'"

  strings=$(wrestool -x --raw --type=16 "$exe" | strings -el)
  for want in "CompanyName" "Quillbeck" "ProductName" "Karvex" "FileVersion" "ProductVersion" \
    "OriginalFilename" "$program.exe" "LegalCopyright" "MIT License" "FileDescription"; do
    grep -qxF -- "$want" <<<"$strings" || grep -qF -- "$want" <<<"$strings" ||
      fail "$program.exe's version resource lacks '$want': $strings"
  done
  [ "$(grep -cxF -- "$version" <<<"$strings")" = 2 ] ||
    fail "$program.exe's file and product version are not both $version: $strings"

  manifest=$work/$program.manifest
  wrestool -x --raw --type=24 "$exe" >"$manifest"
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$manifest" ||
    fail "$program.exe's manifest is not well-formed XML"
  for want in '>PerMonitorV2<' '>true/pm<' '<longPathAware[^>]*>true<' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    'supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"' 'level="asInvoker"'; do
    grep -qE -- "$want" <(tr -s ' \n' ' ' <"$manifest") ||
      fail "$program.exe's manifest lacks $want"
  done
  if grep -qi '<activeCodePage' "$manifest"; then fail "$program.exe's manifest sets the code page"; fi
done
echo "resources_check: ok"
