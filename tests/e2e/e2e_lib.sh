# Shared by the real-window tests; source it after setting `name` (used in messages).
# Every process started through it is ended when the test script exits.

fail() {
  echo "$name: $*" >&2
  exit 1
}

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# Starts Xvfb on a display it picks itself (written to fd 3) and exports DISPLAY.
# $1: a folder for its files.
start_xvfb() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  [ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
  export DISPLAY=:$(head -n1 "$dir/display")
  unset QT_QPA_PLATFORM
}

# Starts PROGRAM with XDG_CONFIG_HOME=CONFIG, its output in LOG; sets program_pid.
start_program() {
  local program=$1 config=$2 log=$3
  XDG_CONFIG_HOME=$config "$program" >"$log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}
