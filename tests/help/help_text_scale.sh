#!/usr/bin/env bash
# The help's text at the desktop's scale factor 2 is twice as high as at 1, as Qt Assistant
# draws it on a private X server (help_text_scale measures the screens).
#   help_text_scale.sh HELP_TEXT_SCALE COLLECTION
# Where it cannot run here it fails under CI=true, and says so and exits 77 (skipped) elsewhere.
set -euo pipefail
driver=$1
collection=$2

. "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
for tool in Xvfb import; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x "$("$driver" --viewer)" ] || skip "Qt Assistant is not installed (assistant-qt6)"

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -z "$xvfb" ] || { kill "$xvfb" 2> /dev/null || true; wait "$xvfb" 2> /dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A display number of its own, so that parallel runs never meet; large enough for Assistant's
# window at scale 2.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME

"$driver" "$collection"
