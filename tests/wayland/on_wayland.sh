#!/usr/bin/env bash
# Runs ShelfMark natively on Wayland, as a desktop without an X server would: a real compositor
# and QT_QPA_PLATFORM=wayland (compositor.sh).
#   on_wayland.sh PROGRAM [SCREENSHOT.png]
# Checks: the window comes up; Ctrl+A opens the add dialog; typed text lands in its boxes; a
# duplicate title brings up the message box, which Return closes; a new title is written to
# BOOK.DAT; a price typed into the main window's box is stored by Update; the program is then
# stopped; and a start the launcher cannot make shows a message box.
set -euo pipefail
program=$1
shot=${2:-}

. "$(dirname "${BASH_SOURCE[0]}")/compositor.sh"

echo "== the self check on Wayland"
report=$(cd "$work/books" && timeout 60 "$program" --self-check 2> "$work/self-check.err") \
    || fail "the self check failed: $report $(cat "$work/self-check.err")"
grep -q '^window: "ShelfMark for Windows 1.1" shown$' <<< "$report" || fail "no window: $report"

echo "== a session driven through the compositor"
printf '%-999s' 'First' > "$work/books/BOOK.DAT"
mark_log
(cd "$work/books" && exec "$program") > "$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
main=$(wait_for_window "$pid" ' ShelfMark for Windows 1.1$' 1) \
    || fail "the main window did not appear with the keyboard: $(windows_of "$pid")"

xdotool key ctrl+a
dialog=$(wait_for_window "$pid" "^[0-9]+ [0-9x]+ ShelfMark$" 2) \
    || fail "Ctrl+A opened no add dialog: $(windows_of "$pid")"
size=$(windows_of "$pid" | grep "^$dialog " | cut -d' ' -f2)
echo "the add dialog: $size, where the compositor placed it"

echo "== a duplicate title: the message box"
xdotool type --delay 30 First
xdotool key alt+a
wait_for_window "$pid" "^[0-9]+ [0-9x]+ ShelfMark$" 2 " $size " > /dev/null \
    || fail "no message box for the duplicate title: $(windows_of "$pid")"
[ -z "$shot" ] || import -window root "$shot"
xdotool key Return
wait_for_window "$pid" ' ShelfMark for Windows 1.1$' 1 > /dev/null \
    || fail "Return did not close the message box: $(windows_of "$pid")"
[ "$(stat -c %s "$work/books/BOOK.DAT")" = 999 ] || fail "the refused title was written"

echo "== a new title, typed into the add dialog, lands in the file"
xdotool key ctrl+a
wait_for_window "$pid" " $size ShelfMark$" 2 > /dev/null \
    || fail "Ctrl+A opened no add dialog the second time: $(windows_of "$pid")"
xdotool type --delay 30 'Typed on Wayland'
xdotool key Tab
xdotool type --delay 30 'An author'
xdotool key alt+a
written() { [ "$(stat -c %s "$work/books/BOOK.DAT")" = 1998 ]; }
wait_for written || fail "the new record was not written"
record=$(tail -c 999 "$work/books/BOOK.DAT")
[ "${record:0:16}" = 'Typed on Wayland' ] || fail "the typed title is not in the file: ${record:0:70}"
[ "${record:70:9}" = 'An author' ] || fail "the typed author is not in the file: ${record:70:100}"
wait_for_window "$pid" ' ShelfMark for Windows 1.1$' 1 > /dev/null \
    || fail "the main window is not back with the keyboard: $(windows_of "$pid")"
[ "$main" = "$(windows_of "$pid" | cut -d' ' -f1)" ] || fail "the main window changed"

echo "== typed into a field box of the main window, stored with Update"
# The add leaves the keyboard in the index list; the Price box comes just before it.
xdotool key shift+Tab
xdotool type --delay 30 '9.99'
xdotool key alt+u
priced() { record=$(tail -c 999 "$work/books/BOOK.DAT") && [ "${record:984:15}" = '9.99           ' ]; }
wait_for priced || fail "the typed price is not in the file: ${record:984:15}"

kill "$pid"
wait "$pid" 2> /dev/null || true

echo "== what the desktop launcher cannot do is said in a message box"
touch "$work/not-a-folder"
# The launcher starts the program so; a file stands where the data folder would be made.
mark_log
XDG_DATA_HOME=$work/not-a-folder "$program" --desktop > "$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_window "$pid" "^[0-9]+ [0-9x]+ ShelfMark$" 1 > /dev/null \
    || fail "no message box from the launcher: $(windows_of "$pid")"
# The keyboard on a message box is checked above; this one only has to be there.
kill "$pid"
wait "$pid" 2> /dev/null || true
grep -q "Cannot make the folder $work/not-a-folder/shelfmark" "$work/program.log" \
    || fail "the reason is not on standard error either"
echo "on Wayland: ok"
