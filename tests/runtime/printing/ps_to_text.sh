#!/usr/bin/env bash
# Waits until the private printer's queue is empty, then turns the job's
# PostScript into text (through PDF, as cups-pdf does) with page breaks as
# form feeds. Writes to $2 atomically a first line "PAGE SIZE: <pdfinfo's
# page size>" and then the text; on failure $2 holds a line starting with
# "ERROR:".
# Usage: ps_to_text.sh job.ps out.txt
set -uo pipefail
readonly WAIT_TENTHS=200  # 20 s for the job to finish
PS="$1"; OUT="$2"; TMP="$OUT.part"
result() { printf '%s\n' "$1" >"$TMP"; mv "$TMP" "$OUT"; exit 0; }
for _ in $(seq "$WAIT_TENTHS"); do
  if [ -s "$PS" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; then break; fi
  sleep 0.1
done
[ -s "$PS" ] || result "ERROR: no job output at $PS"
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile="$PS.pdf" "$PS" >/dev/null 2>&1 \
  || result "ERROR: ghostscript could not convert the job"
SIZE="$(pdfinfo "$PS.pdf" 2>/dev/null | sed -n 's/^Page size: *//p')"
pdftotext -enc UTF-8 "$PS.pdf" "$PS.txt" 2>/dev/null || result "ERROR: pdftotext failed"
{ printf 'PAGE SIZE: %s\n' "$SIZE"; cat "$PS.txt"; } >"$TMP"
mv "$TMP" "$OUT"
