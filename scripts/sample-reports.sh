#!/usr/bin/env bash
# Renders every standard report and the flight duty record of a realistic month to PDF and
# PNG pages: a new data folder (or an empty PostgreSQL database) filled by sample-month.py.
#
#   sample-reports.sh DATA_LOCATION OUTPUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${WG_BIN:-$here/../build/bin}
data=$1
out=$2
mkdir -p "$out/csv"
python3 "$here/sample-month.py" "$out/csv"
"$bin/wgcli" --data "$data" init
for table in PILOTS AIRCRAFT ACFTINSP RATINGS CHKRIDES PILOTLOG SHIFTLOG PDLOG; do
  "$bin/wgcli" --data "$data" import "$table" "$out/csv/$table.csv" > /dev/null
done
for id in $("$bin/wgcli" --data "$data" report --list); do
  "$bin/wgcli" --data "$data" report "$id" --as-of "2026-11-30 18:00" --zone 5 --range "November 2026" --pdf "$out/$id.pdf"
  pdftoppm -png -r 60 "$out/$id.pdf" "$out/$id"
done
