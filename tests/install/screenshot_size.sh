#!/usr/bin/env bash
# The picture the build takes of the main window is the window at its restored size: the one to
# offer a software centre once the project has a web address for it (AppStream takes a
# screenshot only from one, so the metainfo names none until then).
#   screenshot_size.sh SCREENSHOT.png WIDTHxHEIGHT
set -euo pipefail
size=$(file -b "$1" | grep -oE '[0-9]+ x [0-9]+' | head -1)
width=${size%% x *}
height=${size##* x }
[ -n "$width" ] || { echo "FAIL: $1 is not a picture: $(file -b "$1")"; exit 1; }
[ "${width}x${height}" = "$2" ] || {
    echo "FAIL: the screenshot is $width x $height, not $2"
    exit 1
}
