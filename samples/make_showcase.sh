#!/usr/bin/env bash
# Writes samples/showcase.log: four weeks in the life of a small node, as its mailer logs
# them (CR LF lines, names in Windows-1251). About a dozen calls a day to and from eight
# systems: most exchange mail, some are password-protected, some find nothing to do, and
# the others fail in each of the ways a line fails (no answer, busy, carrier lost in the
# middle of a file, a handshake that goes wrong). Every number reads, so the viewer opens
# it without a message. A fixed generator: the same log at every run.
#
# Usage: samples/make_showcase.sh [OUTPUT]   (default samples/showcase.log)
set -euo pipefail
out=${1:-$(dirname "$0")/showcase.log}

LC_ALL=C awk 'BEGIN {
  seed = 20261201
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", mon, " ")
  # address|system|sysop|protected (1: calls with a session password)
  nodes[0] = "2:5020/1042|Московский узел|Иван Петров|1"
  nodes[1] = "2:5020/77|Северный ветер|Анна Смирнова|0"
  nodes[2] = "2:5020/400|Polar Bear BBS|Oleg Volkov|1"
  nodes[3] = "2:5020/2110.4|Домашний пойнт|Сергей Котов|1"
  nodes[4] = "2:5030/15|Невский проспект|Мария Орлова|0"
  nodes[5] = "2:463/68|Kiev Central|Taras Bondar|0"
  nodes[6] = "2:5020/88|Тихая гавань|Павел Лебедев|1"
  nodes[7] = "2:450/1024|Baltic Station|Janis Ozols|0"
  n = 8
  split("NODELIST.Z|ARCMAIL.SU|NEWS.MO|FILES.TU|WEEKLY.WE|FIDONEWS.TH|SEGMENT.FR", kind, "|")
  split("НОВОСТИ.TXT|ОТВЕТ.PKT|ПРАВИЛА.ZIP|СПИСОК.ARC|ДАЙДЖЕСТ.TXT", cyr, "|")
  printf "Log opened by the mailer, version 3.2\r\n"
  for (day = 1; day <= 28; day++) {
    month = day <= 17 ? 11 : 12
    dd = day <= 17 ? day + 13 : day - 17
    date = sprintf("%02d %s 2026", dd, mon[month])
    calls = 9 + rnd(7)
    minute = 6 * 60 + rnd(60)
    for (c = 0; c < calls && minute < 23 * 60 + 30; c++) {
      node = rnd(n)
      split(nodes[node], f, "|")
      t = minute * 60 + rnd(60)
      incoming = rnd(3) == 0
      roll = rnd(100)
      if (roll < 5) no_answer(date, t, f)
      else if (roll < 8) busy(date, t, f)
      else if (roll < 16) carrier_lost(date, t, f, incoming)
      else if (roll < 19) handshake(date, t, f)
      else if (roll < 27) nothing(date, t, f, incoming)
      else exchange(date, t, f, incoming, day)
      minute += 25 + rnd(110)
    }
  }
  # The day ends with a call that completes, so no session is left in progress.
  exchange(date, 23 * 3600 + 50 * 60, f, 0, 28)
}
function rnd(k) {
  seed = (seed * 1103515245 + 12345) % 2147483648
  return int(seed / 65536) % k
}
function clock(s) {
  s = s % 86400
  return sprintf("%02d:%02d:%02d", int(s / 3600), int(s / 60) % 60, s % 60)
}
function line(date, s, sign, text) {
  printf "%s %s %s %s\r\n", sign, date, clock(s), text
}
function start(date, s, f, incoming) {
  if (incoming) printf "^ %s %s Answering incoming call\r\n", date, clock(s)
  else printf "^ %s %s Calling %s (%s)\r\n", date, clock(s), f[1], f[2]
}
function hello(date, s, f) {
  line(date, s + 2, "+", "   Address : " f[1])
  line(date, s + 3, "+", "Remote system: " f[2] ", sysop " f[3])
  if (f[4] == 1) line(date, s + 3, "+", "Password-protected session")
}
function commas(x,   s, r) {
  s = sprintf("%d", x)
  r = ""
  while (length(s) > 3) {
    r = "," substr(s, length(s) - 2) r
    s = substr(s, 1, length(s) - 3)
  }
  return s r
}
# One file each way, at speeds of a few hundred bytes to tens of kilobytes a second.
function exchange(date, s, f, incoming, day,   name, size, cps, secs, out, osize, ocps) {
  start(date, s, f, incoming)
  hello(date, s, f)
  s += 5
  name = rnd(4) == 0 ? cyr[1 + rnd(5)] : kind[1 + rnd(7)] (10 + day)
  size = 2000 + rnd(400) * (1 + rnd(40)) * 50
  cps = 300 + rnd(40) * (rnd(2) ? 900 : 60)
  secs = int(size / cps) + 1
  line(date, s, "+", "Receiving '\''" name "'\'' (" commas(size) "b)")
  s += secs
  line(date, s, "+", cps " cps, Received '\''" name "'\''")
  if (rnd(4) != 0) {
    out = rnd(3) == 0 ? cyr[1 + rnd(5)] : sprintf("%04X.PKT", rnd(65536))
    osize = 500 + rnd(300) * 40
    ocps = 200 + rnd(30) * 400
    line(date, s + 1, "+", "Sending '\''OUTBOUND\\" out "'\'' (" commas(osize) "b)")
    s += 1 + int(osize / ocps) + 1
    line(date, s, "+", ocps " cps, Sent '\''" out "'\''")
  }
  line(date, s + 1, "+", "Session completed successfully")
}
function nothing(date, s, f, incoming) {
  start(date, s, f, incoming)
  hello(date, s, f)
  line(date, s + 4, "+", "Nothing to send or receive")
  line(date, s + 5, "+", "Session completed successfully")
}
function no_answer(date, s, f) {
  start(date, s, f, 0)
  line(date, s + 45, "-", "No answer, hanging up")
}
function busy(date, s, f) {
  start(date, s, f, 0)
  line(date, s + 3, "-", "Line busy, hanging up")
}
function carrier_lost(date, s, f, incoming,   size) {
  start(date, s, f, incoming)
  hello(date, s, f)
  size = 50000 + rnd(100) * 2000
  line(date, s + 5, "+", "Receiving '\''ARCMAIL.SU" rnd(10) "'\'' (" commas(size) "b)")
  line(date, s + 30 + rnd(200), "-", "Session aborted: carrier lost")
}
function handshake(date, s, f) {
  start(date, s, f, 1)
  line(date, s + 8, "-", "Session aborted: handshake failure")
}' | iconv -f UTF-8 -t WINDOWS-1251 >"$out"
