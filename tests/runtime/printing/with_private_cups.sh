#!/usr/bin/env bash
# Runs a command beside a private cupsd: configuration, spool, logs and the
# listening socket all live in a fresh temporary folder, nothing system-wide.
# The daemon has one printer, the default, QuenlarkPDF (the cups-pdf PostScript driver),
# whose jobs land as PostScript in $QUENLARK_PRINT_DIR/job.ps.
# Exports CUPS_SERVER and QUENLARK_PRINT_DIR for the command.
# Exits non-zero, loudly, when the daemon or the printer cannot be set up.
set -euo pipefail

readonly PRINTER=QuenlarkPDF
readonly PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
readonly START_WAIT_TENTHS=100   # 10 s for the socket to appear

ROOT="$(mktemp -d /tmp/quenlark-cups.XXXXXX)"
CUPSD_PID=""
stop() {
  [ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null && wait "$CUPSD_PID" 2>/dev/null || true
  rm -rf "$ROOT"
}
trap stop EXIT

fail() {
  echo "private cupsd: $*" >&2
  [ -f "$ROOT/log/error_log" ] && tail -n 20 "$ROOT/log/error_log" >&2
  exit 1
}

[ -f "$PPD" ] || fail "missing $PPD (printer-driver-cups-pdf)"
command -v cupsd >/dev/null || fail "cupsd not installed"
mkdir -p "$ROOT"/{etc/ppd,spool/tmp,cache,state,log,out}
# Filters run as an unprivileged user and need to reach the spool.
chmod 0755 "$ROOT"
chmod 1777 "$ROOT/out" "$ROOT/spool/tmp"

cat >"$ROOT/etc/cups-files.conf" <<CONF
ServerRoot $ROOT/etc
RequestRoot $ROOT/spool
TempDir $ROOT/spool/tmp
CacheDir $ROOT/cache
StateDir $ROOT/state
AccessLog $ROOT/log/access_log
ErrorLog $ROOT/log/error_log
PageLog $ROOT/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
SystemGroup root
CONF

cat >"$ROOT/etc/cupsd.conf" <<CONF
Listen $ROOT/cups.sock
LogLevel ${QUENLARK_CUPS_LOGLEVEL:-warn}
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF

cupsd -f -c "$ROOT/etc/cupsd.conf" -s "$ROOT/etc/cups-files.conf" </dev/null >"$ROOT/log/cupsd.out" 2>&1 &
CUPSD_PID=$!
for _ in $(seq "$START_WAIT_TENTHS"); do
  [ -S "$ROOT/cups.sock" ] && break
  kill -0 "$CUPSD_PID" 2>/dev/null || fail "cupsd exited: $(cat "$ROOT/log/cupsd.out")"
  sleep 0.1
done
[ -S "$ROOT/cups.sock" ] || fail "cupsd did not open its socket"

export CUPS_SERVER="$ROOT/cups.sock"
lpadmin -p "$PRINTER" -E -v "file://$ROOT/out/job.ps" -P "$PPD" -o printer-error-policy=abort-job \
  || fail "lpadmin could not add $PRINTER"
lpadmin -d "$PRINTER" || fail "lpadmin could not make $PRINTER the default"
lpstat -p "$PRINTER" >/dev/null 2>&1 || fail "$PRINTER is not listed"

export QUENLARK_PRINT_DIR="$ROOT/out"
"$@"
