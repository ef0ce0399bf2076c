#!/usr/bin/env bash
# The main window on archived logs, against `zcat LOG | wc -l`: the time to a painted grid
# of a gzip log and of a rotated set (oldest part compressed), beside the plain log, each
# the median of several runs side by side, with the peak memory and the bytes a session
# (the peak less that of a 100-session log of the same kind, over the sessions).
#   bench/measure_archives.sh [REPETITIONS] [BUILD_DIR]   (default 3, build/default)
# The logs (1 GiB of text, about 1.2 GiB on disk with the copies the window makes) go to a
# temporary folder under TMPDIR, removed at the end; the window's copies go to its cache
# folder there too.
set -euo pipefail
reps=${1:-3}
build=${2:-build/default}
. "$(dirname "$0")/measure_common.sh"
export XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=offscreen

# A log, the same gzipped, and the same as a rotated set: NAME.2.gz, NAME.1, NAME, cut at
# byte offsets (inside sessions).
make_logs() {  # folder, genlog's size option and value, first cut, second cut
  local dir=$1
  mkdir -p "$dir/set"
  "$build/bench/karvex-genlog" "$2" "$3" "$dir/plain.log" >/dev/null
  gzip -6 -c "$dir/plain.log" >"$dir/plain.log.gz"
  head -c "$4" "$dir/plain.log" | gzip -6 >"$dir/set/mailer.log.2.gz"
  dd if="$dir/plain.log" of="$dir/set/mailer.log.1" bs=1M iflag=skip_bytes,count_bytes \
    skip="$4" count=$(($5 - $4)) status=none
  tail -c +$(($5 + 1)) "$dir/plain.log" >"$dir/set/mailer.log"
}
make_logs "$work/big" --bytes 1G 400000000 800000000
make_logs "$work/small" --sessions 100 20000 40000
cat "$work/big/plain.log" "$work/big/plain.log.gz" "$work/big/set/"* >/dev/null

# "seconds peak_kib sessions" of the window loading a log.
window() {
  local out
  out=$("$build/bench/bench_ui" "$@" 2>/dev/null)
  echo "$(sed -n 's/^load_seconds //p' <<<"$out") $(sed -n 's/^peak_kib_after //p' <<<"$out")" \
    "$(sed -n 's/^sessions //p' <<<"$out")"
}

declare -A seconds peak sessions
names=(zcat gz plain set)
for ((i = 0; i < reps; i++)); do
  for name in "${names[@]}"; do
    case $name in
      zcat) out="$(/usr/bin/time -f '%e' sh -c "zcat '$work/big/plain.log.gz' | wc -l" 2>&1 >/dev/null) 0 0" ;;
      gz) out=$(window "$work/big/plain.log.gz") ;;
      plain) out=$(window "$work/big/plain.log") ;;
      set) out=$(window --rotated "$work/big/set/mailer.log") ;;
    esac
    read -r s p n <<<"$out"
    seconds[$name]+="$s "
    peak[$name]=$p
    sessions[$name]=$n
  done
done
med() { median_of "${seconds[$1]}"; }
declare -A small
small[gz]=$(window "$work/small/plain.log.gz")
small[plain]=$(window "$work/small/plain.log")
small[set]=$(window --rotated "$work/small/set/mailer.log")
per_session() {  # name, the small log's figures
  read -r _ small_peak small_n <<<"$2"
  awk -v a="${peak[$1]}" -v b="$small_peak" -v n="${sessions[$1]}" -v m="$small_n" \
    'BEGIN {printf "%.1f", (a - b) * 1024 / (n - m)}'
}
printf '%-28s %8s %9s %10s %10s\n' "" seconds "x zcat" "peak MiB" "B/session"
printf '%-28s %8s\n' "zcat LOG.gz | wc -l" "$(med zcat)"
for name in gz plain set; do
  printf '%-28s %8s %9s %10s %10s\n' "window, $name (${sessions[$name]} sessions)" "$(med "$name")" \
    "$(awk -v a="$(med "$name")" -v b="$(med zcat)" 'BEGIN {printf "%.2f", a / b}')" \
    "$((peak[$name] / 1024))" \
    "$(per_session "$name" "${small[$name]}")"
done
