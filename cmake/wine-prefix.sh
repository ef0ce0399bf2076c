#!/bin/sh
# Makes the Wine prefix that the Windows tests of one build share, the first time only,
# and the locale the tests start Wine in (LOCPATH, LANG), which the system may lack.
# Wine's background processes keep whatever output they inherit, and ctest waits for
# every holder of a test's output, so all of it goes to /dev/null.
set -eu
: "${WINEPREFIX:?}" "${HOME:?}" "${LOCPATH:?}" "${LANG:?}"
locale=${LANG%%.*}
if [ ! -d "$LOCPATH/$LANG" ]; then
  mkdir -p "$LOCPATH"
  localedef -i "$locale" -f UTF-8 "$LOCPATH/$LANG"
fi
stamp="$WINEPREFIX/.karvex-prefix-ready"
[ -f "$stamp" ] && exit 0
mkdir -p "$HOME" "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 </dev/null
# Wine passes no QT_* variable on to a program, but it does give every program the
# prefix's own environment. Qt's offscreen plugin, which the window tests use, reads its
# fonts from one folder: Wine's, which holds the faces the windows ask for (bitmap faces
# of a few sizes, as on Windows), and scalable sans faces such as Windows also has, so a
# text that the bitmap face cannot fit falls back as it would there.
fonts="$WINEPREFIX/karvex-fonts"
mkdir -p "$fonts"
for f in /usr/share/wine/fonts/* /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf; do
  [ -f "$f" ] && ln -sf "$f" "$fonts/"
done
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ \
  /d "$(winepath -w "$fonts" 2>/dev/null)" /f >/dev/null 2>&1 </dev/null
wineserver -w
touch "$stamp"
