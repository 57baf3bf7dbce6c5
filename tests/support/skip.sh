# Sourced by the test scripts. skip REASON: a check that cannot run here exits 77, a CTest
# skip, with its reason; under CI=true, where every check must run, it fails instead.
skip() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: cannot run: $*"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}
