#!/usr/bin/env bash
# Every dialog and message box of ShelfMark on Wayland, put through all that a title bar and a
# compositor can do to a window: a click on each button of Qt's title bar, a double click on
# the bar, and the compositor's own maximize and full screen (weston's Super+Shift+M and F),
# each twice. The program must live through all of it, with the dialog where it was, its
# keyboard and what was typed into it, and grown by the compositor the window must show the
# dialog in its middle; a close from the title bar does what the dialog's
# Cancel does, or nothing where the dialog has no close box.
#   title_bars.sh PROGRAM
set -euo pipefail
program=$1

. "$(dirname "${BASH_SOURCE[0]}")/compositor.sh"
for tool in import convert; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done

# Where weston's output lies on the X screen, so that compositor places become X places.
read -r origin_x origin_y output_width output_height < <(
    xdotool getwindowgeometry --shell "$(compositor_window)" \
        | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH=/ { w = $2 } /^HEIGHT=/ { h = $2 }
                   END { print x, y, w, h }')
# Weston follows the X pointer only once it has entered weston's window: out, then in.
xdotool mousemove $((origin_x + output_width + 10)) $((origin_y + output_height + 10)) \
    mousemove $((origin_x + output_width / 2)) $((origin_y + output_height / 2))
# A window's place as the compositor has it: "LEFT TOP RIGHT BOTTOM".
place_of() {
    weston-debug scene-graph 2> /dev/null | awk -v pid="$1" -v surface="$2" '
        /role xdg_toplevel, PID / {
            wanted = index($0, "PID " pid ",") > 0 && index($0, "surface ID " surface ",") > 0
            next
        }
        wanted && /position:/ {
            gsub(/[(),]/, " ")
            print $2, $3, $5, $6
            exit
        }'
}
size_of() { windows_of "$1" | awk -v surface="$2" '$1 == surface { print $2 }'; }
alive() { kill -0 "$pid" 2> /dev/null || fail "the program died: $(tail -5 "$work/program.log")"; }
click_at() {
    xdotool mousemove $((origin_x + $1)) $((origin_y + $2)) click 1
}
# Waits until the window has the size (or, with "not", another size), or the program is gone.
size_becomes() {
    local surface=$1 want=$2 not=${3:-}
    for _ in $(seq 200); do
        alive
        local now
        now=$(size_of "$pid" "$surface")
        if [ -n "$not" ]; then [ -n "$now" ] && [ "$now" != "$want" ] && return 0
        else [ "$now" = "$want" ] && return 0
        fi
        sleep 0.1
    done
    fail "window $surface: $(size_of "$pid" "$surface"), not ${not:+other than }$want"
}

# Whether the window, grown by the compositor, shows the dialog in its middle: what differs
# from the colour at the surface's corners (the dialog's background) lies within a rectangle
# of the dialog's size in the middle of the surface. The surface's edges are left out, and the
# pointer that weston draws goes to the output's last corner, where only its tip is left.
#   centred SURFACE SIZE   (the dialog's size before)
centred() {
    local surface=$1 size=$2 left top right bottom edge=20
    read -r left top right bottom < <(place_of "$pid" "$surface")
    xdotool mousemove $((origin_x + output_width - 1)) $((origin_y + output_height - 1))
    import -window root "$work/grown.png" 2> /dev/null || return 1
    local width=$((right - left - 2 * edge)) height=$((bottom - top - 2 * edge)) w h x y
    read -r w h x y < <(convert "$work/grown.png" \
        -crop "${width}x${height}+$((origin_x + left + edge))+$((origin_y + top + edge))" \
        +repage -fuzz 2% -trim -format '%w %h %X %Y' info:)
    x=${x#+} y=${y#+}
    local from_x=$(((width - ${size%x*}) / 2 - 2)) from_y=$(((height - ${size#*x}) / 2 - 2))
    [ "$x" -ge "$from_x" ] && [ $((x + w)) -le $((width - from_x)) ] \
        && [ "$y" -ge "$from_y" ] && [ $((y + h)) -le $((height - from_y)) ]
}

# The buttons of Qt's title bar as Qt 6.4 lays them out on Wayland, from the window's right
# edge: 18 pixels square and 5 apart, the close box 8 from the edge, in the middle of a bar 30
# high: minimize, maximize, close. The program's own title bar keeps Qt's height and its close
# box's place. Each is clicked, then the bar is double-clicked, then the compositor maximizes
# and fills the screen with the window, twice each so that it comes back.
#   torment SURFACE PATTERN COUNT [closes|untitled]
# PATTERN and COUNT find the dialog again, with the keyboard (wait_for_window). With "closes",
# the click on the close box ends with the dialog gone, else the dialog stays; "untitled": the
# window has no title bar (a click anywhere closes the About box), only the compositor acts.
torment() {
    local surface=$1 pattern=$2 count=$3 closes=${4:-}
    local size left top right bottom
    size=$(size_of "$pid" "$surface")
    read -r left top right bottom < <(place_of "$pid" "$surface")
    local bar=$((top + 15))
    still_there() {
        alive
        wait_for_window "$pid" "^$surface $size $pattern" "$count" > /dev/null \
            || fail "$1: the dialog is not there as it was, with the keyboard: $(windows_of "$pid")"
    }
    if [ "$closes" = untitled ]; then
        echo "   $surface ($size at $left,$top): Super+Shift+M, F"
    else
        echo "   $surface ($size at $left,$top): minimize, maximize, double click, Super+Shift+M, F"
        click_at $((right - 8 - 18 - 5 - 18 - 5 - 9)) "$bar"
        still_there "minimize"
        click_at $((right - 8 - 18 - 5 - 9)) "$bar"
        still_there "maximize"
        xdotool mousemove $((origin_x + (left + right) / 2)) $((origin_y + bar)) \
            click --repeat 2 --delay 80 1
        still_there "a double click on the title bar"
    fi
    local key
    for key in super+shift+m super+shift+f; do
        xdotool key "$key"
        size_becomes "$surface" "$size" not
        tries=50 wait_for centred "$surface" "$size" \
            || fail "$key: the dialog is not in the middle of its grown window"
        xdotool key "$key"
        size_becomes "$surface" "$size"
        still_there "$key twice"
    done
    [ "$closes" != untitled ] || return 0
    click_at $((right - 8 - 9)) "$bar"
    if [ "$closes" = closes ]; then
        for _ in $(seq 200); do
            alive
            # Another window may take the surface's number at once.
            [ "$(size_of "$pid" "$surface")" != "$size" ] && return 0
            sleep 0.1
        done
        fail "the close box did not close window $surface: $(windows_of "$pid")"
    fi
    still_there "close"
}
dialog_pattern='ShelfMark$'
main_pattern='ShelfMark for Windows 1.1$'
# Opens a dialog with KEYS from the main window, or from its menu with "menu LETTER ITEM"
# (the item's key once the menu is up); prints the dialog's surface.
open_dialog() {
    if [ "$1" != menu ]; then
        xdotool key "$1"
        wait_for_window "$pid" "^[0-9]+ [0-9x]+ ${pattern:-$dialog_pattern}" 2
        return
    fi
    # The compositor lists a menu a moment before it takes the keyboard, and on a busy machine
    # the item's key can come in between and be lost, the menu left open: close it and try
    # again, a few times.
    local attempt
    for attempt in 1 2 3 4; do
        xdotool key "alt+$2"
        if tries=50 wait_for menu_is_up; then
            xdotool key "$3"
            # Taken, the key closes the menu, and the dialog comes however slowly.
            if tries=20 wait_for menu_is_down; then
                wait_for_window "$pid" "^[0-9]+ [0-9x]+ ${pattern:-$dialog_pattern}" 2
                return
            fi
        fi
        for _ in 1 2; do
            menu_is_up || break
            xdotool key Escape
            tries=20 wait_for menu_is_down || true
        done
    done
    return 1
}
menu_is_up() { weston-debug scene-graph 2> /dev/null | grep -q "role xdg_popup, PID $pid,"; }
menu_is_down() { ! menu_is_up; }
back_to_main() {
    wait_for_window "$pid" " $main_pattern" 1 > /dev/null \
        || fail "$1: the main window is not back with the keyboard: $(windows_of "$pid")"
}
record() { tail -c 999 "$work/books/BOOK.DAT"; }

printf '%-70s%-100s%-829s' 'First' 'An author' '' > "$work/books/BOOK.DAT"
mark_log
(cd "$work/books" && exec "$program") > "$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_window "$pid" " $main_pattern" 1 > /dev/null \
    || fail "the main window did not appear with the keyboard: $(windows_of "$pid")"

echo "== the add dialog, and the message box of a title that is there already"
dialog=$(open_dialog ctrl+a) || fail "Ctrl+A opened no add dialog: $(windows_of "$pid")"
size=$(size_of "$pid" "$dialog")
xdotool type --delay 30 First
torment "$dialog" "$dialog_pattern" 2
# The refused add ends with the message box alone.
xdotool key alt+a
box=$(wait_for_window "$pid" "^[0-9]+ [0-9x]+ $dialog_pattern" 2 " $size ") \
    || fail "no message box for the duplicate title: $(windows_of "$pid")"
torment "$box" "$dialog_pattern" 2 closes
back_to_main "the message box"
[ "$(stat -c %s "$work/books/BOOK.DAT")" = 999 ] || fail "the refused title was written"

echo "== what is typed into the add dialog lasts"
dialog=$(open_dialog ctrl+a) || fail "Ctrl+A opened no add dialog: $(windows_of "$pid")"
xdotool type --delay 30 'Typed'
torment "$dialog" "$dialog_pattern" 2
xdotool type --delay 30 ' here'
xdotool key Tab
xdotool type --delay 30 'Someone'
torment "$dialog" "$dialog_pattern" 2
xdotool key alt+a
written() { [ "$(stat -c %s "$work/books/BOOK.DAT")" = 1998 ]; }
wait_for written || fail "the new record was not written"
[ "$(record | cut -c1-10)" = 'Typed here' ] \
    || fail "the typed title did not last: $(record | cut -c1-70)"
[ "$(record | cut -c71-77)" = 'Someone' ] \
    || fail "the typed author did not last: $(record | cut -c71-170)"
back_to_main "the add"

echo "== the search, and its question of a next one"
dialog=$(open_dialog ctrl+s) || fail "Ctrl+S opened no search: $(windows_of "$pid")"
# The author: the second box, then what to look for.
xdotool key Tab space
xdotool type --delay 30 'An author'
size=$(size_of "$pid" "$dialog")
torment "$dialog" "$dialog_pattern" 2
xdotool key alt+s
question=$(wait_for_window "$pid" "^[0-9]+ [0-9x]+ $dialog_pattern" 2 " $size ") \
    || fail "no question after a match of the typed author: $(windows_of "$pid")"
# Closed from its title bar the question goes on, as Yes does: no other record matches.
size=$(size_of "$pid" "$question")
torment "$question" "$dialog_pattern" 2 closes
wait_for_window "$pid" "^[0-9]+ [0-9x]+ $dialog_pattern" 2 " $size " > /dev/null \
    || fail "no message box of no more matches: $(windows_of "$pid")"
xdotool key Return
back_to_main "the search"

echo "== go to"
dialog=$(open_dialog menu r g) || fail "no go to dialog: $(windows_of "$pid")"
torment "$dialog" "$dialog_pattern" 2
xdotool key alt+o
back_to_main "go to"

echo "== the sorted index"
dialog=$(open_dialog menu r i) || fail "no sorted index: $(windows_of "$pid")"
torment "$dialog" "$dialog_pattern" 2
xdotool key alt+c
back_to_main "the sorted index"

echo "== records by type"
dialog=$(open_dialog menu r t) || fail "no records by type: $(windows_of "$pid")"
torment "$dialog" "$dialog_pattern" 2
xdotool key alt+o
back_to_main "records by type"

echo "== print"
dialog=$(open_dialog ctrl+p) || fail "Ctrl+P opened no print dialog: $(windows_of "$pid")"
torment "$dialog" "$dialog_pattern" 2
xdotool key alt+c
back_to_main "print"

echo "== about"
about=$(pattern='About$' open_dialog menu h a) || fail "no About box: $(windows_of "$pid")"
torment "$about" 'About$' 2 untitled
# The keyboard closes it, as a click does.
xdotool key Escape
back_to_main "the About box"

alive
echo "title bars on Wayland: ok"
