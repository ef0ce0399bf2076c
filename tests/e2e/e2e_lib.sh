# shellcheck shell=bash
# Shared by the real-window tests: . e2e_lib.sh NAME SOURCE_DIR WORK_DIR. NAME starts every
# message; the helpers read the sources under SOURCE_DIR and keep their files in WORK_DIR.
# Every process started through it is ended when the test script exits.
name=$1
src=$2
work=$3

fail() {
  echo "$name: $*" >&2
  exit 1
}

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# A Wine prefix of its own under $work/prefix, so that its registry is the one the program
# sees and nothing else writes there, with the faces of Wine's font package in its font
# folder (Wine finds them there, as Windows keeps its fonts). With "ru" it runs in the
# Russian locale the program's users have (code page 1251), built here as the system may
# not have it ('system': the machine's own). Wine's server is stopped when the test
# script exits.
fresh_wine_prefix() {
  export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  if [ "${1:-}" = ru ]; then
    export LOCPATH=$work/locale LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
    localedef -i ru_RU -f UTF-8 "$LOCPATH/ru_RU.UTF-8" 2>/dev/null ||
      { mkdir -p "$LOCPATH" && localedef -i ru_RU -f UTF-8 "$LOCPATH/ru_RU.UTF-8"; }
  fi
  trap stop_wine EXIT
  DISPLAY='' wineboot --init >/dev/null 2>&1 </dev/null
  [ -d /usr/share/wine/fonts ] || fail "Wine's fonts are missing (fonts-wine)"
  ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
}
stop_wine() {
  cleanup
  wineserver -k 2>/dev/null || true
}

# Starts Xvfb on a display it picks itself (written to fd 3) and exports DISPLAY once the
# server takes connections. Another X server starting at the same moment can take the
# display first; then this one ends, and it is started again. -noreset: by default the
# server resets when its last client leaves, and refuses connections while it does, so
# the program started right after the readiness check could find no display.
# $1: a folder for its files; $2: the screen's size (default 1024x768).
start_xvfb() {
  local dir=$1 screen=${2:-1024x768} xvfb_pid
  for _attempt in 1 2 3; do
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    for _ in $(seq 100); do
      [ -s "$dir/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -s "$dir/display" ]; then
      DISPLAY=:$(head -n1 "$dir/display")
      export DISPLAY
      for _ in $(seq 50); do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        if xdotool getdisplaygeometry >/dev/null 2>&1; then
          unset QT_QPA_PLATFORM
          if [ "${KARVEX_E2E_WM:-}" = openbox ]; then start_openbox "$dir"; fi
          return
        fi
        sleep 0.1
      done
    fi
    kill "$xvfb_pid" 2>/dev/null || true
  done
  fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
}

# Starts openbox on $DISPLAY and waits until it manages windows (it names its check window
# on the root window once it does). With a window manager every window gets a frame, so
# sizes and positions are then checked on the frame, as the settings hold them.
# $1: a folder for its log.
start_openbox() {
  command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps test installs it)"
  openbox --sm-disable >"$1/openbox.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then return; fi
    sleep 0.1
  done
  fail "openbox did not start: $(cat "$1/openbox.log")"
}

# "X,Y WxH" of window $1's outer frame: its client area with the frame the window manager
# put around it (none without a window manager).
outer() {
  local info x y w h l=0 r=0 t=0 b=0 extents
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  if [ -n "$extents" ]; then IFS=, read -r l r t b <<<"$extents"; fi
  echo "$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
}

# "WxH" of window $1's client area.
client_size() {
  local info
  info=$(xwininfo -id "$1") || return 1
  echo "$(sed -n 's/^ *Width: *//p' <<<"$info")x$(sed -n 's/^ *Height: *//p' <<<"$info")"
}

# Starts PROGRAM [ARGUMENTS...] with XDG_CONFIG_HOME=CONFIG, its output in LOG; sets
# program_pid.
start_program() {
  local program=$1 config=$2 log=$3
  shift 3
  XDG_CONFIG_HOME=$config "$program" "$@" >"$log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}

# The output of the program started by start_program.
program_log() {
  cat "$work/program.log"
}

# Waits up to $2 tenths of a second (default 100) for the program started by start_program
# to end by itself, and checks its exit status; $1 says what should have ended it.
ended() {
  for _ in $(seq "${2:-100}"); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then fail "$1 did not end the program"; fi
  wait "$program_pid" || fail "the program exited with $?: $(program_log)"
}

# Clicks the OK button of main window $1 (73 x 21 at CW - 75, CH - 27 of its client area).
click_ok() {
  local client_w client_h
  settled "$1"
  IFS=x read -r client_w client_h <<<"$(client_size "$1")"
  xdotool mousemove --sync --window "$1" $((client_w - 75 + 36)) $((client_h - 27 + 10)) click 1
}

# Fails when the program started by start_program has ended.
alive() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
}

# The one visible window whose name is exactly $1, waiting for it (up to 30 s).
window_named() {
  local w
  for _ in $(seq 300); do
    alive
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return
    fi
    sleep 0.1
  done
  fail "no window named $1 appeared: $(cat "$work/program.log")"
}

# Gives window $1 the keyboard; where the window manager refuses to activate it, the focus.
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

# Waits (up to about 5 s) for window $1's title to be $2; $3 says what should have set it.
title_is() {
  for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$1")" = "$2" ] && return
    sleep 0.1
  done
  fail "$3: the window's title is \"$(xdotool getwindowname "$1")\", not \"$2\""
}

# Waits (up to about 6 s) until window $1 is painted and its picture holds still: a click
# on a dialog that is mapped but not yet drawn is lost on a loaded machine.
settled() {
  local last="" now
  for _ in $(seq 30); do
    now=$(import -window "$1" rgb:- 2>/dev/null | md5sum) || now=""
    if [ -n "$now" ] && [ "$now" = "$last" ] &&
      [ "$(import -window "$1" -format %k info: 2>/dev/null || echo 0)" -gt 2 ]; then
      return 0
    fi
    last=$now
    sleep 0.2
  done
}

# The main window once it shows at outer size $1 (WxH), while every other window named
# Karvex but the load's progress window (115x67) is a message box, answered with Enter.
# Prints the window and how many message boxes were answered: "WINDOW COUNT".
main_window_answering() {
  local want=$1 main="" seen="" w geo
  for _ in $(seq 300); do
    alive
    for w in $(xdotool search --onlyvisible --name '^Karvex$' 2>/dev/null); do
      geo=$(outer "$w" 2>/dev/null) || continue
      case "$geo" in
        *" $want") main=$w ;;
        *" 115x67") ;; # the progress window of the load, untitled, so named after the program
        *)
          # Only a dialog is answered: the main window, seen at another size while it is
          # framed, would take the Enter as its own (and open the viewer over the grid).
          xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
            continue
          case " $seen " in
            *" $w "*) ;;
            *) seen="$seen $w" ;;
          esac
          xdotool windowfocus --sync "$w" key Return 2>/dev/null || true
          ;;
      esac
    done
    if [ -n "$main" ]; then
      # Under a window manager the main window may be seen at another outer size while it
      # is being framed: it is no message box.
      seen=$(tr ' ' '\n' <<<"$seen" | grep -vx "$main" | tr '\n' ' ' || true)
      echo "$main $(wc -w <<<"$seen")"
      return
    fi
    sleep 0.1
  done
  fail "no $want window named Karvex appeared: $(program_log)"
}

# Saves a picture of window $1 as $work/$2.png, and a copy in $KARVEX_SCREENSHOT_DIR if set.
shoot() {
  import -window "$1" "$work/$2.png"
  if [ -n "${KARVEX_SCREENSHOT_DIR:-}" ]; then cp "$work/$2.png" "$KARVEX_SCREENSHOT_DIR/"; fi
}

# Pictures of window $1 (shoot $1 $2) until every colour $3... shows in it, for up to
# about 6 s; prints the colours of the last picture (ImageMagick's histogram).
colours_of() {
  local w=$1 picture=$2 colour histogram missing
  shift 2
  for _ in $(seq 30); do
    sleep 0.2
    shoot "$w" "$picture"
    histogram=$(convert "$work/$picture.png" -format %c histogram:info:-)
    missing=""
    for colour in "$@"; do grep -qi "$colour" <<<"$histogram" || missing=$colour; done
    [ -z "$missing" ] && break
  done
  echo "$histogram"
}

# A fresh, empty $work with the folders $@ in it.
fresh_work() {
  rm -rf "$work"
  local d
  for d in "$@"; do mkdir -p "$work/$d"; done
}

# A fresh $work holding a copy of the sample log ($log; $escaped is its path as the settings
# file writes it) and a settings file ($reg) that names it as Log0 and gives the main window
# the outer size $1 x $2.
settings_with_sample() {
  fresh_work config/Quillbeck
  [ -s "$src/samples/sample.log" ] || fail "no sample log in $src/samples"
  log=$work/sample.log
  cp "$src/samples/sample.log" "$log"
  reg=$work/config/Quillbeck/Karvex.reg
  escaped=$(printf '%s' "$log" | sed 's/\\/\\\\/g; s/"/\\"/g')
  {
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n'
    printf '"Log0"="%s"\n"LRWidth"=dword:%08x\n"LRHeight"=dword:%08x\n' "$escaped" "$1" "$2"
  } >"$reg"
}
