# Sourced by the tests that run programs on a display of their own: a private Xvfb (DISPLAY
# set; screen size from x_screen, 1280x1024 unless set before), a private HOME and
# XDG_RUNTIME_DIR, and a folder $work/books. Background processes put in pids are ended when
# the script ends, after on_cleanup when the script defines it; fail prints the logs in
# fail_logs ($work/program.log unless set) and ends with 1; wait_for waits up to 20 s for a
# command to hold (tries=N before it: N tenths of a second).
work=$(mktemp -d)
pids=()
fail_logs=("$work/program.log")
cleanup() {
    local pid
    if declare -F on_cleanup > /dev/null; then
        on_cleanup
    fi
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
    local log
    echo "FAIL: $*"
    for log in "${fail_logs[@]}"; do
        [ ! -f "$log" ] || tail -40 "$log"
    done
    exit 1
}
wait_for() {
    local _
    for _ in $(seq "${tries:-200}"); do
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
Xvfb -displayfd 3 -screen 0 "${x_screen:-1280x1024}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
