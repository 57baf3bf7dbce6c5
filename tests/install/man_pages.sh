#!/usr/bin/env bash
# The manual pages read as manual pages: each is dated, has the sections a reader looks for,
# formats without a warning from man, keeps every line of its EXAMPLES whole at 80 columns,
# and gives every exit status the program has.
#   man_pages.sh MAN_FOLDER
set -euo pipefail
folder=$1
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../support/skip.sh"
command -v man > /dev/null || skip "man is not installed"

fail() {
    echo "FAIL: $*"
    exit 1
}

for name in shelfmark shelfmark-desktop shelfmark-export; do
    page=$folder/$name.1
    [ -f "$page" ] || fail "no $page"
    # .TH TITLE SECTION DATE SOURCE MANUAL: the date is the third argument.
    date=$(awk '/^\.TH /{ n = split($0, f, "\""); print f[2] == "1" ? f[4] : f[2]; exit }' "$page")
    [ -n "$date" ] || fail "$name: .TH has no date: $(grep '^\.TH' "$page")"
    case $date in *@*) fail "$name: the date was never filled in: $date" ;; esac

    sections=$(grep -E '^\.SH ' "$page" | sed -e 's/^\.SH //' -e 's/"//g')
    wanted="NAME SYNOPSIS DESCRIPTION EXIT_STATUS EXAMPLES SEE_ALSO"
    [ "$name" = shelfmark-desktop ] || wanted="$wanted OPTIONS"
    for section in $wanted; do
        grep -qx "${section//_/ }" <<< "$sections" || fail "$name: no ${section//_/ } section"
    done
    # Exit statuses are a section of their own, never a heading inside another.
    ! grep -qiE '^\.SS "?exit status' "$page" || fail "$name: exit status as a subsection"

    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 > /dev/null)
    [ -z "$warnings" ] || fail "$name: man warns: $warnings"

    shown=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2> /dev/null | col -b)
    examples=$(awk '/^EXAMPLES$/{on = 1; next} /^[A-Z][A-Z ]+$/{on = 0} on' <<< "$shown")
    [ -n "$examples" ] || fail "$name: EXAMPLES shows nothing"
    long=$(awk 'length($0) > 80' <<< "$examples")
    [ -z "$long" ] || fail "$name: EXAMPLES lines wider than 80 columns: $long"
    # Each command of the examples on a line of its own, not filled into the next.
    joined=$(grep -cE "$name.*$name" <<< "$examples" || true)
    [ "$joined" = 0 ] || fail "$name: two example commands run into one line"

    statuses=$(awk '/^EXIT STATUS$/{on = 1; next} /^[A-Z][A-Z ]+$/{on = 0} on' <<< "$shown")
    for status in 0 1 2; do
        grep -qE "(^|[^0-9])$status([^0-9]|$)" <<< "$statuses" \
            || fail "$name: EXIT STATUS does not give $status"
    done
done
echo "PASS: the manual pages are dated, have their sections, format cleanly and keep their examples whole"
