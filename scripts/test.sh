#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once under AddressSanitizer
# and UndefinedBehaviorSanitizer; then, as root, the Debian package of the normal build is
# installed, started and removed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for variant in release sanitize; do
    dir="$root/build/$variant"
    if [ "$variant" = sanitize ]; then
        args=(-DCMAKE_BUILD_TYPE=Debug -DSHELFMARK_SANITIZE=ON)
    else
        args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    fi
    echo "== $variant build"
    bash "$root/scripts/build.sh" "$dir" "${args[@]}"
    echo "== $variant tests"
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" || status=1
done
echo "== fuzzing the record decoder and the file reader"
bash "$root/scripts/fuzz.sh" 60 || status=1

echo "== Debian package"
bash "$root/scripts/check_deb.sh" "$root/build/release" || status=1

# What the fault and kill matrix found, step by step (written by tst_fault_matrix).
for variant in release sanitize; do
    table="$root/build/$variant/fault-matrix.txt"
    if [ -f "$table" ]; then
        echo "== fault and kill matrix ($variant build)"
        cat "$table"
    fi
done
exit $status
