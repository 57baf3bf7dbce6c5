#!/usr/bin/env bash
# Builds the benchmarks and prints the browsing and finding figures for 10 000, 100 000,
# 400 000 and 1 000 000 records (SIZES="..." to choose others).
# Each size runs in a process of its own so that its peak memory is its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --parallel "${JOBS:-6}" --target bench_browse bench_finding > /dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
sizes=${SIZES:-10000 100000 400000 1000000}
for n in $sizes; do
    "$build/bench/bench_browse" "$n" 2>/dev/null
done
for n in $sizes; do
    "$build/bench/bench_finding" "$n" 2>/dev/null
done
