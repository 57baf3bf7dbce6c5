#!/usr/bin/env bash
# The AppStream metainfo gives the size of the screenshot the build takes of the window.
#   screenshot_size.sh SCREENSHOT.png METAINFO.xml
set -euo pipefail
size=$(file -b "$1" | grep -oE '[0-9]+ x [0-9]+' | head -1)
width=${size%% x *}
height=${size##* x }
[ -n "$width" ] || { echo "FAIL: $1 is not a picture: $(file -b "$1")"; exit 1; }
grep -q "<image type=\"source\" width=\"$width\" height=\"$height\">" "$2" || {
    echo "FAIL: the screenshot is $width x $height, the metainfo says: $(grep '<image' "$2")"
    exit 1
}
