#!/bin/sh
# Runs a test so that file modes bind it: as root, without the capabilities that let root
# read and write past them (it keeps its uid, so it still reaches its own files, X and D-Bus).
# Anyone else runs it as it is.
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --bounding-set -dac_override,-dac_read_search \
        --inh-caps -dac_override,-dac_read_search -- "$@"
fi
exec "$@"
