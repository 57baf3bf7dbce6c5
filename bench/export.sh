#!/usr/bin/env bash
# Time and peak memory of shelfmark-export's five modes on a catalogue of N records
# (1 000 000 unless given), made on the fly from a generated CSV:
#     bash bench/export.sh [N] [PROGRAM]
# PROGRAM defaults to the release build's shelfmark-export.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-1000000}
tool=${2:-$root/build/release/shelfmark-export}
[[ -x $tool ]] || { echo "no $tool: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every record different, with a quoted comma, a line break and a Windows-1252 letter.
awk -v n="$count" 'BEGIN {
    printf "Title,Author,Year,Publisher,Description,ISBN,Type,Pages,Price\r\n"
    for (i = 1; i <= n; i++)
        printf "Title %d,\"Doe, Jane %d\",%d,Caf\xc3\xa9 Press,\"First line of book %d\r\nsecond line, with more words to make it long enough to matter\",978%010d,Fiction,%d,%d.99\r\n", i, i, 1900 + i % 120, i, i, 100 + i % 900, i % 100
}' > "$work/in.csv"

# The best of three runs, since other work on the machine only ever slows a run down.
measure() {
    local label=$1 best="" peak=0
    shift
    for _ in 1 2 3; do
        rm -f "$work/NEW.DAT"
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2> "$work/err" || true
        # A command that failed has time say so on a line of its own first.
        read -r seconds kilobytes < <(tail -1 "$work/time")
        if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$seconds
        fi
        ((kilobytes > peak)) && peak=$kilobytes
    done
    printf '%-10s %8s s %8d MB peak\n' "$label" "$best" $((peak / 1024))
}

echo "shelfmark-export, $count records ($(du -m "$work/in.csv" | cut -f1) MB of CSV), best of 3"
"$tool" --from-csv "$work/in.csv" "$work/BOOK.DAT" > /dev/null
measure --from-csv "$tool" --from-csv "$work/in.csv" "$work/NEW.DAT"
# The same rows after the three records of a catalogue: all of them or none, in one replacement.
head -c 2997 "$work/BOOK.DAT" > "$work/three.dat"
measure --append sh -c 'cp "$1" "$2" && exec "$3" --from-csv "$4" --append "$2"' sh \
    "$work/three.dat" "$work/APPEND.DAT" "$tool" "$work/in.csv"
measure --csv "$tool" "$work/BOOK.DAT" --csv
measure --json "$tool" "$work/BOOK.DAT" --json
measure --check "$tool" "$work/BOOK.DAT" --check
measure --html "$tool" "$work/BOOK.DAT" --html

# Memory bounded by a record, not by a value: what a stray quote or a broken file gives. Each
# runs under an address-space limit of 400 MB as well, where it must end with its message and
# exit status, never an abort (134).
big() {
    local label=$1 file=$2
    shift 2
    measure "$label" "$tool" --from-csv "$file" "$work/NEW.DAT" "$@"
    rm -f "$work/NEW.DAT"
    local code=0
    (ulimit -v 400000 && exec "$tool" --from-csv "$file" "$work/NEW.DAT" "$@") > /dev/null \
        2> "$work/limited" || code=$?
    printf '%-10s under ulimit -v 400000: exit %d, %s\n' "" "$code" \
        "$(head -c 100 "$work/limited" | head -1)"
}
rm -f "$work/in.csv"
{ printf 'Title\r\n'; head -c 300000000 /dev/zero | tr '\0' w; printf '\r\n'; } > "$work/value.csv"
big "300 MB value" "$work/value.csv"
big "cut" "$work/value.csv" --cut
rm -f "$work/value.csv"
{ printf 'Title\r\n"'; head -c 179000000 /dev/zero | tr '\0' w; } > "$work/quote.csv"
big "unclosed" "$work/quote.csv"
rm -f "$work/quote.csv"
{ printf 'Title,'; head -c 100000000 /dev/zero | tr '\0' w; printf '\r\nA,b\r\n'; } > "$work/header.csv"
big "header" "$work/header.csv"
