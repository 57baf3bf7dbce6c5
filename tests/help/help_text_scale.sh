#!/usr/bin/env bash
# The help's text at the desktop's scale factor 2 is twice as high as at 1, as Qt Assistant
# draws it on a private X server, or with wayland on a private compositor whose output is a
# window on that server (help_text_scale measures the screens).
#   help_text_scale.sh HELP_TEXT_SCALE COLLECTION [wayland]
# At 1.5 and 2 too, the page has room for its text beside the viewer's panes.
# Where it cannot run here it fails under CI=true, and says so and exits 77 (skipped) elsewhere.
set -euo pipefail
driver=$1
collection=$2
platform=${3:-xcb}

. "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
for tool in Xvfb import; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x "$("$driver" --viewer)" ] || skip "Qt Assistant is not installed (assistant-qt6)"

# Large enough for Assistant's window at scale 2.
x_screen=1600x1200
if [ "$platform" = wayland ]; then
    # The compositor's output fills the X screen, where import takes it.
    weston_size=$x_screen
    . "$(dirname "${BASH_SOURCE[0]}")/../wayland/compositor.sh"
else
    . "$(dirname "${BASH_SOURCE[0]}")/../support/private_x.sh"
    unset WAYLAND_DISPLAY
fi
unset QT_QPA_PLATFORMTHEME

"$driver" "$collection" "$platform"
