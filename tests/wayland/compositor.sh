# Sourced by the Wayland tests: a real compositor for the program, and what it says of the
# program's windows. Weston runs nested in a private Xvfb, which gives it a keyboard and a
# pointer (its headless back end has none, and Qt's Wayland plugin crashes on focus there); keys
# and clicks go in through X, weston passes them on, and the compositor's own list of windows
# (weston-debug scene-graph) shows what the program has open. Sets DISPLAY (the X server),
# WAYLAND_DISPLAY and QT_QPA_PLATFORM=wayland, and a private HOME with a folder $work/books.
# Where the compositor cannot be run it fails under CI=true, and says so and exits 77
# (skipped) elsewhere. The output is 1024x768 unless weston_size is set before (and x_screen,
# the X screen it is shown on, no smaller).
. "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
for tool in Xvfb weston weston-debug xdotool; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
[ -n "$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland*' -print -quit)" ] \
    || skip "Qt's Wayland plugin is not installed (qt6-wayland)"

. "$(dirname "${BASH_SOURCE[0]}")/../support/private_x.sh"
fail_logs=("$work/weston.log" "$work/program.log")

# No on-screen keyboard: it would take the keys meant for the program.
# No key repeat either: on a busy machine the program may read a key's release late, and
# would repeat the key meanwhile.
printf '[input-method]\npath=/bin/true\n[shell]\nlocking=false\n[keyboard]\nrepeat-rate=0\n' \
    > "$work/weston.ini"
socket=shelfmark-$$
weston_size=${weston_size:-1024x768}
weston --backend=x11-backend.so --socket="$socket" --width="${weston_size%x*}" \
    --height="${weston_size#*x}" --idle-time=0 \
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
    for _ in $(seq "${tries:-200}"); do
        if window_count_is "$pid" "$3"; then
            surface=$(windows_of "$pid" | grep -E "$pattern" | grep -vE -- "$not" | cut -d' ' -f1 \
                | head -1)
            [ -n "$surface" ] && keyboard_on "$surface" && { echo "$surface"; return 0; }
        fi
        sleep 0.1
    done
    return 1
}

