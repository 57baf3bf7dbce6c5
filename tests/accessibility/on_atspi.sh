#!/usr/bin/env bash
# Runs ShelfMark as a screen reader meets it: on a private Xvfb, with a private session bus and
# the AT-SPI bus of at-spi2-core, and Qt's bridge switched on. atspi_check.py then reads the
# program over that bus (pyatspi, as Orca does), opens every dialog and message box through the
# toolbar's press actions and the menus, fails on any control it works without a name, and
# works the toolbar from the keyboard through X.
#   on_atspi.sh PROGRAM
# Where a tool is missing it fails under CI=true, and says so and exits 77 (skipped) elsewhere.
set -euo pipefail
program=$1
here=$(dirname "${BASH_SOURCE[0]}")

. "$here/../support/skip.sh"
for tool in Xvfb xdotool dbus-daemon; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "at-spi2-core is not installed (scripts/setup.sh installs it)"
# Debian's own Python, which has the bindings; another python3 may come first on the path.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2> /dev/null \
    || skip "python3-pyatspi is not installed (scripts/setup.sh installs it)"

on_cleanup() {
    [ ! -s "$work/dbus.pid" ] || kill "$(cat "$work/dbus.pid")" 2> /dev/null || true
}
. "$here/../support/private_x.sh"

# A session bus of its own, and on it the accessibility bus, as a desktop session starts them.
dbus-daemon --session --fork --print-address=1 --print-pid=3 > "$work/dbus.address" \
    3> "$work/dbus.pid" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/dbus.address")
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately > "$work/launcher.log" 2>&1 &
pids+=($!)
bus_up() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress > /dev/null 2>&1
}
wait_for bus_up || fail "the accessibility bus did not start"

# Two records, so that every command of the toolbar can be worked.
"$python" -c '
import sys
with open(sys.argv[1], "wb") as out:
    for title in ("Dune", "Dune Messiah"):
        out.write(title.ljust(999).encode("cp1252"))
' "$work/books/BOOK.DAT"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" "$work/books/BOOK.DAT" \
    > "$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

"$python" "$here/atspi_check.py" "$program_pid" || fail "the program as a screen reader reads it"
# The check ends by pressing Exit from the keyboard: the program ends by itself.
ended() { ! kill -0 "$program_pid" 2> /dev/null; }
wait_for ended || fail "Exit pressed from the keyboard did not end the program"
wait "$program_pid" || fail "the program ended with status $?"
echo "PASS: every control named over AT-SPI, and the toolbar worked from the keyboard"
