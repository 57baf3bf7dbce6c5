#!/usr/bin/env bash
# Builds the fuzz target with clang and libFuzzer and runs it for a bounded time:
#     fuzz.sh [SECONDS] [extra libFuzzer options...]
# New inputs it finds go to a scratch folder; the corpus in the repository stays as it is.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build_dir="$root/build/fuzz"
mkdir -p "$build_dir"
cmake -S "$root/fuzz" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 \
    > "$build_dir.configure.log" 2>&1 || {
    cat "$build_dir.configure.log"
    exit 1
}
cmake --build "$build_dir" --parallel "$(nproc)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$build_dir/fuzz_records" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 "$@" \
    "$scratch" "$root/fuzz/corpus/records" 2>&1 | tail -n 25
