#!/usr/bin/env bash
# Lists every test that skipped all or part of its work in a build folder's last ctest run,
# with its reason: a Qt Test QSKIP ("SKIP   : Class::test() reason"), a script's
# "SKIPPED: reason", and a test that CTest reports as not run. Prints nothing when none did.
#   list_skips.sh BUILD_DIR
set -euo pipefail
log=${1:?usage: list_skips.sh BUILD_DIR}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Testing: / { test = $3; said = 0; next }
    /^SKIP   : / { sub(/^SKIP   : /, ""); print test ": " $0; said = 1; next }
    /^SKIPPED: / { sub(/^SKIPPED: /, ""); print test ": " $0; said = 1; next }
    (/^Test Not Run\./ || /^Test Skipped\./) && !said { print test ": not run (see its output)" }
' "$log"
