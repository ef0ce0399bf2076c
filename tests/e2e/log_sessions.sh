# shellcheck shell=bash
# Session texts for the real-window tests' own logs, CR LF lines as the mailer writes them.
# Source it; each function prints one whole session.

# A successful call: $1 the start time (HH:MM:SS), $2 the address; one file received.
plain_session() {
  printf '^ 21 Dec 2026 %s Calling %s\r\n' "$1" "$2"
  printf '+ 21 Dec 2026 %s    Address : %s\r\n' "$1" "$2"
  printf "+ 21 Dec 2026 %s Receiving 'MAIL.PKT' (12,000b)\r\n" "$1"
  printf "+ 21 Dec 2026 %s 2000 cps, Received 'MAIL.PKT'\r\n" "$1"
  printf '+ 21 Dec 2026 %s Session completed successfully\r\n' "$1"
}

# A call that failed: $1 the start time, $2 the address.
failed_session() {
  printf '^ 21 Dec 2026 %s Calling %s\r\n' "$1" "$2"
  printf '+ 21 Dec 2026 %s    Address : %s\r\n' "$1" "$2"
  printf -- '- 21 Dec 2026 %s Session aborted: carrier lost\r\n' "$1"
}
