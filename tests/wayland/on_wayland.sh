#!/usr/bin/env bash
# Runs ShelfMark natively on Wayland, as a desktop without an X server would: a real compositor
# (weston, nested in a private Xvfb, which gives it a keyboard and a pointer; its headless back
# end has none, and Qt's Wayland plugin crashes on focus there) and QT_QPA_PLATFORM=wayland.
# Keys go in through X, weston passes them to the program, and the compositor's own list of
# windows (weston-debug scene-graph) shows what the program has open.
#   on_wayland.sh PROGRAM [SCREENSHOT.png]
# Checks: the window comes up; Ctrl+A opens the add dialog; typed text lands in its boxes; a
# duplicate title brings up the message box, which Return closes; a new title is written to
# BOOK.DAT; a price typed into the main window's box is stored by Update; the program is then
# stopped; and a start the launcher cannot make shows a message box. Where the compositor
# cannot be run here it fails under CI=true, and says so and exits 77 (skipped) elsewhere.
set -euo pipefail
program=$1
shot=${2:-}

. "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
for tool in Xvfb weston weston-debug xdotool; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
[ -n "$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland*' -print -quit)" ] \
    || skip "Qt's Wayland plugin is not installed (qt6-wayland)"

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ ! -f "$work/weston.log" ] || tail -20 "$work/weston.log"
    [ ! -f "$work/program.log" ] || cat "$work/program.log"
    exit 1
}
# Waits up to 20 s for a condition (a command) to hold.
wait_for() {
    local _
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$work/books"
chmod 700 "$XDG_RUNTIME_DIR"

# A display number of its own, so that parallel runs never meet.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

# No on-screen keyboard: it would take the keys meant for the program.
# No key repeat either: on a busy machine the program may read a key's release late, and
# would repeat the key meanwhile.
printf '[input-method]\npath=/bin/true\n[shell]\nlocking=false\n[keyboard]\nrepeat-rate=0\n' \
    > "$work/weston.ini"
socket=shelfmark-$$
weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 \
    --debug --config="$work/weston.ini" > "$work/weston.log" 2>&1 &
pids+=($!)
wait_for test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start"
# The X keyboard goes to weston's window from the start, before any program has a window.
compositor_window() {
    local window
    for window in $(xdotool search --name ''); do
        case $(xdotool getwindowname "$window") in "Weston Compositor"*)
            echo "$window"
            return 0
            ;;
        esac
    done
    return 1
}
wait_for compositor_window > /dev/null || fail "weston's window is not found on the X server"
xdotool windowfocus --sync "$(compositor_window)"
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset QT_QPA_PLATFORMTHEME
weston-debug proto -o "$work/proto.log" &
pids+=($!)
wait_for test -f "$work/proto.log" || fail "weston-debug did not start"

# The program's top-level windows as the compositor lists them: "<surface> <width>x<height>
# <title>". Surface numbers are reused as soon as a window closes: the size tells the windows
# apart.
windows_of() {
    weston-debug scene-graph 2> /dev/null | awk -v pid="$1" '
        /role xdg_toplevel, PID / {
            wanted = index($0, "PID " pid ",") > 0
            surface = $0
            sub(/.*surface ID /, "", surface)
            sub(/,.*/, "", surface)
            title = $0
            sub(/.*top-level window \047/, "", title)
            sub(/\047 of .*/, "", title)
            next
        }
        wanted && /position:/ {
            gsub(/[(),]/, " ")
            print surface, ($5 - $2) "x" ($6 - $3), title
            wanted = 0
        }'
}
window_count_is() { [ "$(windows_of "$1" | wc -l)" = "$2" ]; }
# Which surface has the keyboard, from the compositor's protocol log since the program started
# (surface numbers count per client, so an earlier client's may be the same): keys typed before
# the compositor hands the keyboard to a new window would go to the one before it.
log_mark=0
mark_log() { log_mark=$(wc -l < "$work/proto.log"); }
keyboard_on() {
    tail -n +$((log_mark + 1)) "$work/proto.log" \
        | grep -oE 'wl_keyboard@[0-9]+\.(enter\([0-9]+, wl_surface@[0-9]+|leave)' \
        | tail -1 | grep -q "wl_surface@$1\$"
}
# Waits until the program has COUNT windows, one of them matching PATTERN (and not the
# optional NOT pattern) with the keyboard; prints its surface.
#   wait_for_window PID PATTERN COUNT [NOT]
wait_for_window() {
    local pid=$1 pattern=$2 not=${4:-^$} surface=
    for _ in $(seq 200); do
        if window_count_is "$pid" "$3"; then
            surface=$(windows_of "$pid" | grep -E "$pattern" | grep -vE -- "$not" | cut -d' ' -f1 \
                | head -1)
            [ -n "$surface" ] && keyboard_on "$surface" && { echo "$surface"; return 0; }
        fi
        sleep 0.1
    done
    return 1
}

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
