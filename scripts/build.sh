#!/usr/bin/env bash
# Configures and builds one variant: build.sh BUILD_DIR [extra CMake arguments...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$1
shift
cmake -S "$root" -B "$build_dir" -G Ninja "$@" > "$build_dir.configure.log" 2>&1 || {
    cat "$build_dir.configure.log"
    exit 1
}
cmake --build "$build_dir" --parallel "$(nproc)"
