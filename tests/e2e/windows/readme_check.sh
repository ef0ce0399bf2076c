#!/usr/bin/env bash
# The zip's README.txt and the Qt source beside the zip: the readme in CRLF throughout, no
# line over 80 characters, naming the source tarball; the tarball reproducible (one top
# folder, names sorted, owner 0, one date), holding Debian's source with every patch of its
# series applied, and the configure line the readme gives.
#
# Usage: bash readme_check.sh ZIP QT_SOURCE WORK_DIR
set -euo pipefail
zip=$1
source=$2
work=$3

fail() {
  echo "readme_check: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip")
readme=$(echo "$work"/karvex-*-win64/README.txt)
[ -f "$readme" ] || fail "no README.txt in $zip"

# Every line ends in CR LF, the last one too, and no CR stands elsewhere.
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.txt does not end in CR LF"
bare=$(LC_ALL=C grep -c -v $'\r$' "$readme" || true)
[ "$bare" = 0 ] || fail "README.txt has $bare lines without CR LF"
[ "$(tr -cd '\r' <"$readme" | wc -c)" = "$(wc -l <"$readme")" ] || fail "README.txt has a CR inside a line"
long=$(tr -d '\r' <"$readme" | LC_ALL=C.UTF-8 grep -nE '^.{81,}$' || true)
[ -z "$long" ] || fail "README.txt has lines over 80 characters:"$'\n'"$long"

name=$(basename "$source")
[ -f "$source" ] || fail "no $name beside the zip"
grep -qF "$name" "$readme" || fail "README.txt does not name $name"

listing=$(tar -tvJf "$source" --numeric-owner)
owners=$(awk '{print $2}' <<<"$listing" | sort -u)
[ "$owners" = 0/0 ] || fail "$name has owners other than 0/0: $owners"
dates=$(awk '{print $4, $5}' <<<"$listing" | sort -u | wc -l)
[ "$dates" = 1 ] || fail "$name has files of $dates different dates"
names=$(tar -tJf "$source")
tops=$(cut -d/ -f1 <<<"$names" | sort -u)
[ "$(wc -l <<<"$tops")" = 1 ] || fail "$name has more than one top folder: $tops"
# In the order of names within each folder, as "tar --sort=name" writes them.
tr '/' '\001' <<<"$names" | LC_ALL=C sort -c 2>/dev/null || fail "$name's names are not sorted"
inside=$(cut -d/ -f2- <<<"$names")
for member in 'BUILD\.txt' 'toolchain\.cmake' 'qt-pch\.cmake' 'qt6-base_[^/]*\.dsc' 'qt6-base-[^/]*/configure' \
  'qt6-base-[^/]*/\.pc/applied-patches' 'qt6-base-[^/]*/debian/patches/series'; do
  grep -qxE "$member" <<<"$inside" || fail "$name holds no $member"
done

tar -xJf "$source" -C "$work" --wildcards "$tops/BUILD.txt" "$tops/qt6-base-*/.pc/applied-patches" \
  "$tops/qt6-base-*/debian/patches/series"
qt=$(echo "$work/$tops"/qt6-base-*/)
applied=$(cat "$qt/.pc/applied-patches")
series=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$qt/debian/patches/series" | grep -v '^$' |
  awk '{print $1}')
[ "$applied" = "$series" ] || fail "the patches applied are not those of debian/patches/series"

# The readme's configure line, its breaks joined, is the one the tarball's BUILD.txt ran.
readme_configure=$(tr -d '\r' <"$readme" | sed -n '/^configure /,/[^\\]$/p' | sed 's/ \\$//' |
  tr -s ' \n' '  ' | sed 's/ *$//')
built=$(grep '/configure -prefix ' "$work/$tops/BUILD.txt" | sed -e 's/^.*-prefix PREFIX /configure /' -e 's/ --.*$//')
[ -n "$readme_configure" ] || fail "README.txt gives no configure line"
[ "$readme_configure" = "$built" ] ||
  fail "README.txt's configure line is not BUILD.txt's:"$'\n'"$readme_configure"$'\n'"$built"
echo "readme_check: ok"
