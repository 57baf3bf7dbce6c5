#!/usr/bin/env bash
# Sets up, builds and starts ShelfMark on the BOOK.DAT of the folder you run it from.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
exec "$root/build/release/shelfmark" "$@"
