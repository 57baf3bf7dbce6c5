#!/usr/bin/env bash
# Runs ShelfMark as a screen reader meets it: on a private Xvfb, with a private session bus and
# the AT-SPI bus of at-spi2-core, and Qt's bridge switched on. atspi_check.py then reads the
# program over that bus (pyatspi, as Orca does), opens every dialog and message box through the
# toolbar's press actions and the menus, fails on any control it works without a name, and
# works the toolbar from the keyboard through X.
#   on_atspi.sh PROGRAM [orca]
# With orca, a real screen reader listens instead (Orca under openbox, its speech read from its
# debug log, no speech server) and orca_check.py checks what it would say.
# Where a tool is missing it fails under CI=true, and says so and exits 77 (skipped) elsewhere.
set -euo pipefail
program=$1
reader=${2:-}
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

# Two records, so that every command of the toolbar can be worked (three for the reader's walk).
titles='("Dune", "Dune Messiah")'
[ "$reader" != orca ] || titles='("Dune", "Dune Messiah", "Emma")'
"$python" -c "
import sys
with open(sys.argv[1], 'wb') as out:
    for title in $titles:
        out.write(title.ljust(999).encode('cp1252'))
" "$work/books/BOOK.DAT"

if [ "$reader" = orca ]; then
    for tool in orca openbox flock; do
        command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
    done
    # Orca will not start while any other Orca of the same user runs, in whatever session:
    # another run of this test waits its turn.
    exec 9> "${TMPDIR:-/tmp}/shelfmark-orca-$(id -u).lock"
    flock -w 90 9 || fail "another run of this test kept Orca running for 90 s"
    # Orca speaks only into its log: no speech server, whose start stalls it here. Its own
    # settings and its replacing of a running Orca stay out (a private HOME, no --replace).
    openbox > "$work/openbox.log" 2>&1 &
    pids+=($!)
    "$python" "$here/orca_log.py" "$work/orca.log" > "$work/orca.out" 2>&1 &
    pids+=($!)
    fail_logs+=("$work/orca.out")
    orca_up() {
        "$python" -c '
import sys, pyatspi
sys.exit(0 if any(a is not None and a.name == "orca" for a in pyatspi.Registry.getDesktop(0))
         else 1)'
    }
    wait_for orca_up || fail "Orca did not come up on the accessibility bus"
fi

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" "$work/books/BOOK.DAT" \
    > "$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

if [ "$reader" = orca ]; then
    "$python" "$here/orca_check.py" "$work/orca.log" || fail "what Orca said"
    kill "$program_pid"
    wait "$program_pid" 2> /dev/null || true
    echo "PASS: Orca names every dialog by its purpose, reads out a message, and hears the record"
    exit 0
fi

"$python" "$here/atspi_check.py" "$program_pid" || fail "the program as a screen reader reads it"
# The check ends by pressing Exit from the keyboard: the program ends by itself.
ended() { ! kill -0 "$program_pid" 2> /dev/null; }
wait_for ended || fail "Exit pressed from the keyboard did not end the program"
wait "$program_pid" || fail "the program ended with status $?"
echo "PASS: every control named over AT-SPI, and the toolbar worked from the keyboard"
