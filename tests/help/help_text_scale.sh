#!/usr/bin/env bash
# The help's text at the desktop's scale factor 2 is twice as high as at 1, as Qt Assistant
# draws it on a private X server (help_text_scale measures the screens).
#   help_text_scale.sh HELP_TEXT_SCALE COLLECTION
# At 1.5 and 2 too, the page has room for its text beside the viewer's panes.
# Where it cannot run here it fails under CI=true, and says so and exits 77 (skipped) elsewhere.
set -euo pipefail
driver=$1
collection=$2

. "$(dirname "${BASH_SOURCE[0]}")/../support/skip.sh"
for tool in Xvfb import; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x "$("$driver" --viewer)" ] || skip "Qt Assistant is not installed (assistant-qt6)"

# Large enough for Assistant's window at scale 2.
x_screen=1600x1200
. "$(dirname "${BASH_SOURCE[0]}")/../support/private_x.sh"
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME

"$driver" "$collection" "$x_screen"
