#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once under AddressSanitizer
# and UndefinedBehaviorSanitizer, once built with clang; then, as root, the Debian package of
# the normal build is checked with lintian, installed, started and removed. Ends with every
# test that skipped anything, and why.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

variants=(release sanitize clang)
status=0
for variant in "${variants[@]}"; do
    dir="$root/build/$variant"
    case $variant in
    sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DSHELFMARK_SANITIZE=ON) ;;
    # The project's warnings as errors under a second compiler, which sees other faults.
    clang)
        args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16
            -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_CXX_FLAGS=-Woverloaded-virtual)
        ;;
    *) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    esac
    start=$(date +%s)
    echo "== $variant build"
    bash "$root/scripts/build.sh" "$dir" "${args[@]}"
    echo "== $variant tests"
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" || status=1
    echo "== $variant build and tests took $(($(date +%s) - start)) s"
done
echo "== fuzzing the record decoder and the file reader"
bash "$root/scripts/fuzz.sh" 60 || status=1

echo "== Debian package"
deb_log=$root/build/check_deb.log
bash "$root/scripts/check_deb.sh" "$root/build/release" 2>&1 | tee "$deb_log" || status=1

# What the fault and kill matrix found, step by step (written by tst_fault_matrix).
for variant in release sanitize; do
    table="$root/build/$variant/fault-matrix.txt"
    if [ -f "$table" ]; then
        echo "== fault and kill matrix ($variant build)"
        cat "$table"
    fi
done

echo "== skipped tests"
skipped=$(
    for variant in "${variants[@]}"; do
        bash "$root/scripts/list_skips.sh" "$root/build/$variant" | sed "s/^/$variant: /"
    done
    sed -n 's/^== package check not run: /check_deb: /p' "$deb_log"
)
echo "${skipped:-none}"
exit $status
