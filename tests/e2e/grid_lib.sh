# shellcheck shell=bash
# Helpers of the real-window tests that drive the grid by its keys and read the clipboard.
# Source it after e2e_lib.sh.

# The main window once it shows at outer size $1 x $2 (frame included under a window
# manager). A message box in its place (a prompt, an error) never has that size, so the
# wait then ends in a failure with the message's picture.
main_window_of_size() {
  local w geo others=""
  for _ in $(seq 300); do
    alive
    for w in $(xdotool search --onlyvisible --name '^Karvex' 2>/dev/null); do
      geo=$(outer "$w" 2>/dev/null) || continue
      if [ "${geo#* }" = "${1}x$2" ]; then
        echo "$w"
        return
      fi
      others=$w
    done
    sleep 0.1
  done
  [ -z "$others" ] || shoot "$others" unexpected
  fail "no ${1}x$2 main window appeared: $(program_log)"
}

# Keys typed into window $1 (it gets the focus first), e.g. `keys "$wid" ctrl+c`.
keys() {
  local w=$1
  shift
  xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers "$@"
}

# The clipboard's text, with its last line end.
clipboard() {
  xclip -o -selection clipboard 2>/dev/null
  echo .
}

# Types keys into window $1 that end in a copy, and prints what the copy put on the
# clipboard: a mark put there before tells the copy from what the clipboard held.
copy_with() {
  local w=$1 text
  shift
  printf 'nothing copied yet' | xclip -i -selection clipboard >/dev/null 2>&1
  keys "$w" "$@"
  for _ in $(seq 50); do
    text=$(clipboard)
    if [ "$text" != "nothing copied yet." ]; then
      echo "$text"
      return
    fi
    sleep 0.1
  done
  echo "(nothing copied)"
}

# What the report prints with --tsv for session $2 (1-based) of log $1, its first ten
# fields and a line end; $3 names the code page (default windows-1251). The report command
# is $KARVEX_REPORT, or the one built beside the program ($program).
report_line() {
  local report=${KARVEX_REPORT:-$(dirname "$program")/../report/karvex-report}
  "$report" --tsv --encoding "${3:-windows-1251}" "$1" | sed -n "$(($2 + 1))p" | cut -f1-10
  echo .
}
