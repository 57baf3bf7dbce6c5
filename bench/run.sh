#!/usr/bin/env bash
# Builds the benchmarks and prints the browsing and finding figures for 1 000, 10 000,
# 100 000 and 400 000 records.
# Each size runs in a process of its own so that its peak memory is its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for n in 1000 10000 100000 400000; do
    "$root/build/release/bench/bench_browse" "$n" 2>/dev/null
done
for n in 1000 10000 100000; do
    "$root/build/release/bench/bench_finding" "$n" 2>/dev/null
done
