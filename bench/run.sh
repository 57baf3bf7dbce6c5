#!/usr/bin/env bash
# Builds the benchmarks and prints the browsing and finding figures for 10 000, 100 000,
# 400 000 and 1 000 000 records (SIZES="..." to choose others): in-process timings of each
# command, then the start of a whole process on the same catalogue, as /usr/bin/time sees it;
# then an Add and an Update on 10 000 records, in the store and from the key press; then the
# import of a book list of 100 000 rows into 100 000 records from the window.
# Each size runs in a process of its own so that its peak memory is its own.
# BEFORE=DIR (the build folder of another checkout, its bench targets built) runs that
# build's whole-process start beside this one's, interleaved, for a before and after.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --parallel "${JOBS:-6}" --target bench_browse bench_finding bench_write \
    bench_import > /dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
sizes=${SIZES:-10000 100000 400000 1000000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for n in $sizes; do
    "$build/bench/bench_browse" "$n" 2>/dev/null
done
# /usr/bin/time is Debian's package time; without it the whole-process figures are left out.
sizes_whole=$sizes
[[ -x /usr/bin/time ]] || { echo "(no /usr/bin/time: whole-process figures left out)"; sizes_whole=""; }
# The window's first paint, from outside; then a whole run that ends only after what the
# window reads once it is idle.
whole() { # LABEL PROGRAM MODE SIZE
    local start=$EPOCHREALTIME line
    line=$(/usr/bin/time -f "peak memory %M KB" "$2" "$3" "$scratch/BOOK.DAT" 2>&1 >/dev/null |
        tail -1)
    local end=$EPOCHREALTIME
    local us=$((${end/./} - ${start/./}))
    printf '%8d records  %s %s: %4d.%d ms, %s\n' "$4" "$1" "$3" $((us / 1000)) \
        $((us % 1000 / 100)) "$line"
}
for n in $sizes_whole; do
    "$build/bench/bench_browse" --make "$n" "$scratch/BOOK.DAT"
    "$build/bench/bench_browse" --start "$scratch/BOOK.DAT" 2>/dev/null # warms the cache
    for round in 1 2 3; do
        [[ -n ${BEFORE:-} ]] && whole "before " "$BEFORE/bench/bench_browse" --start "$n"
        whole "whole process" "$build/bench/bench_browse" --start "$n"
    done
    whole "whole process" "$build/bench/bench_browse" --settled "$n"
done
for n in $sizes; do
    "$build/bench/bench_finding" "$n" 2>/dev/null
done
# An Add and an Update, each synced with its journal: the disk's figures as much as ours.
"$build/bench/bench_write" 10000 31 "$scratch" 2>/dev/null
# File > Import a book list...: its dialog's reading of the list and the append as one.
"$build/bench/bench_import" 100000 100000 2>/dev/null
