#!/usr/bin/env bash
# Prints records on paper, as far as a test can see paper: a private CUPS scheduler with a
# file-backed PDF queue as the only, default printer; the program's own print command prints
# into it, and the PDFs are read back with pdftotext, pdffonts and pdfinfo.
#   on_paper.sh PRINT_DRIVER
# Exits 77 (skipped) when it cannot run a scheduler here: not root, or cupsd does not start;
# under CI=true that is a failure instead, so that a green run means printing was checked.
set -euo pipefail
driver=$1
export PATH=/usr/sbin:/sbin:$PATH

. "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
[ "$(id -u)" -eq 0 ] || skip "starting a CUPS scheduler needs root"
for tool in cupsd lpadmin lpstat cupsdisable cupsenable cupsreject cupsaccept lp pdftotext pdffonts pdfinfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
ppd=lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd
ppd_file=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -f "$ppd_file" ] || skip "cups-filters' PDF printer is not installed"

work=$(mktemp -d)
chmod 755 "$work" # the filters run as lp and must reach the spool below
cupsd_pid=
cleanup() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The scheduler's every file lives in $work; it listens on a socket there only, so it never
# meets the machine's own CUPS.
mkdir -p "$work"/{etc/ppd,spool,cache,state,tmp,log,home,out}
chmod 1777 "$work/out"
cat >"$work/etc/cupsd.conf" <<CONF
LogLevel warn
Listen $work/cups.sock
Browsing No
WebInterface No
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
SystemGroup root
FileDevice Yes
CONF
export CUPS_SERVER=$work/cups.sock CUPS_SERVERROOT=$work/etc HOME=$work/home

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
cupsd_pid=$!
for _ in $(seq 100); do
    lpstat -r 2>/dev/null | grep -q 'scheduler is running' && break
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
done
if ! lpstat -r 2>/dev/null | grep -q 'scheduler is running'; then
    cat "$work/log/error_log" 2>/dev/null || true
    skip "the CUPS scheduler did not start"
fi

out=$work/out/print.pdf
lpadmin -p PDFFILE -v "file://$out" -m "$ppd" -E
lpadmin -d PDFFILE

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Every queued job is done (or the test gives up after 30 s).
wait_for_queue() {
    for _ in $(seq 300); do
        [ -z "$(lpstat -o 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "jobs still queued: $(lpstat -o)"
}
completed_jobs() { lpstat -W completed -o PDFFILE 2>/dev/null | wc -l; }
# The program's documents as the queue received them, one per job.
job_documents() { find "$work/spool" -name 'd*-001' | sort; }
pages_of() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
# Fails unless every text is found, each after the one before it (blanks and line ends
# between words count as one blank).
expect_in_order() {
    local rest
    rest=$(tr -s ' \n' '  ' <<<"$1")
    shift
    for pattern in "$@"; do
        if [[ "$rest" != *"$pattern"* ]]; then
            fail "not found in order on paper: \"$pattern\" in:"
            echo "$text"
            return
        fi
        rest=${rest#*"$pattern"}
    done
}

echo "== one copy of record 2 with the date line"
said=$("$driver" 1)
grep -q '^message' <<<"$said" && fail "unexpected message: $said"
wait_for_queue
[ -s "$out" ] || fail "nothing printed"
[ "$(pages_of "$out")" = 1 ] || fail "one page expected, got $(pages_of "$out")"
text=$(pdftotext -layout "$out" -)
expect_in_order "$text" "ShelfMark 1.1" "for Windows" \
    "This record is generated on Monday, January 08, 1996 at 09:05 PM" \
    "Title" "Paper Trail" "Author" "Ada Quill" "Year" "1996" "Publisher" "Shelf House" \
    "ISBN" "0-123-45678-9" "Type" "Fiction" "No. of pages" "321" "Price" "12.50" \
    "Description" "Opening paragraph of a description that is long enough to be broken" \
    "into two printed lines by the wrapping rule." "Second paragraph."
# The long paragraph breaks at the last blank of its first 72 characters.
grep -q 'long enough to be broken$' <<<"$text" || fail "the description did not wrap: $text"
fonts=$(pdffonts "$out")
for font in LiberationSerif-BoldItalic LiberationSans-BoldItalic LiberationSans-Bold LiberationSerif-Italic; do
    grep -q -- "$font" <<<"$fonts" || fail "font $font is not on the page: $fonts"
done
[ "$(completed_jobs)" = 1 ] || fail "one job expected, $(completed_jobs) done"

echo "== three copies are three jobs of one page each"
said=$("$driver" 3)
grep -q '^message' <<<"$said" && fail "unexpected message: $said"
wait_for_queue
[ "$(completed_jobs)" = 4 ] || fail "four jobs expected in all, $(completed_jobs) done"
mapfile -t documents < <(job_documents)
[ "${#documents[@]}" = 4 ] || fail "four documents expected, found ${#documents[@]}"
for document in "${documents[@]:1}"; do
    [ "$(pages_of "$document")" = 1 ] || fail "$document: one page expected"
    pdftotext "$document" - | grep -q "Paper Trail" || fail "$document: the record is missing"
done

# The queue's paper in points: "WIDTH HEIGHT", and the part a printer reaches, "LLX LLY URX URY"
# from the bottom-left corner.
ppd_value() { sed -n "s|^\*$1 $2/[^:]*: \"\(.*\)\"|\1|p" "$ppd_file"; }
# Every word on paper as "XMIN YMIN XMAX YMAX WORD", in points from the top-left corner.
words_on_paper() {
    pdftotext -bbox "$1" - | sed -n 's|.*<word xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="\([0-9.]*\)" yMax="\([0-9.]*\)">\(.*\)</word>.*|\1 \2 \3 \4 \5|p'
}

for size in A4 Letter; do
    echo "== record 3, wider than the paper's printable width, on $size"
    lpadmin -p PDFFILE -o PageSize="$size"
    said=$("$driver" 1 3)
    grep -q '^message' <<<"$said" && fail "$size: unexpected message: $said"
    wait_for_queue
    read -r width height <<<"$(ppd_value PaperDimension "$size")"
    read -r llx lly urx ury <<<"$(ppd_value ImageableArea "$size")"
    page=$(pdftotext -bbox "$out" - | sed -n 's|.*<page width="\([0-9.]*\)" height="\([0-9.]*\)">.*|\1 \2|p')
    [ "$page" = "$width.000000 $height.000000" ] || fail "$size: the paper is $page, not $width x $height"
    # Drawn on that paper, not scaled onto it by the queue from another size.
    drawn=$(pdfinfo "$(job_documents | tail -1)" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p')
    [ "$drawn" = "$width $height" ] || fail "$size: the page was drawn on $drawn points"
    words=$(words_on_paper "$out")
    # Half a point of slack for the rounding of positions to twips.
    outside=$(awk -v left="$llx" -v right="$urx" -v top="$((height - ury))" -v bottom="$((height - lly))" \
        '$1 < left - 0.5 || $3 > right + 0.5 || $2 < top - 0.5 || $4 > bottom + 0.5' <<<"$words")
    [ -z "$outside" ] || fail "$size: words outside the printable area ($llx..$urx points across):
$outside"
    # Every character of every value, in the order they were drawn; blanks and line breaks
    # aside, since a line broken at the edge of the paper goes on below.
    mapfile -t values < <(sed -n 's/^value //p' <<<"$said")
    [ "${#values[@]}" = 9 ] || fail "$size: the driver named ${#values[@]} values"
    text=$(pdftotext -raw "$out" - | tr -d ' \n')
    expect_in_order "$text" "${values[@]// /}"
done

echo "== a stopped printer"
cupsdisable PDFFILE
said=$("$driver" 1)
grep -q 'message exclamation ok ShelfMark: The record could not be printed.' <<<"$said" \
    && grep -q 'The printer "PDFFILE" is stopped.' <<<"$said" && grep -q '^beep' <<<"$said" \
    || fail "no message about the stopped printer: $said"
[ -z "$(lpstat -o)" ] || fail "a job was queued on the stopped printer"
cupsenable PDFFILE

echo "== a printer that refuses jobs"
cupsreject PDFFILE
said=$("$driver" 1)
grep -q 'The printer "PDFFILE" refused the job: .*not accepting jobs' <<<"$said" \
    || fail "no message with the scheduler's reason: $said"
cupsaccept PDFFILE

echo "== no default printer"
lpadmin -x PDFFILE
said=$("$driver" 1)
grep -q 'There is no default printer' <<<"$said" || fail "no message without a printer: $said"

echo "== no scheduler at all"
kill "$cupsd_pid"
wait "$cupsd_pid" 2>/dev/null || true
cupsd_pid=
said=$("$driver" 1)
grep -q 'There is no default printer' <<<"$said" || fail "no message without a scheduler: $said"
[ "$(grep -c '^print job' <<<"$said")" = 1 ] || fail "printing went on after the failure: $said"

[ "$failures" = 0 ] && echo "all checks passed"
exit $((failures > 0))
