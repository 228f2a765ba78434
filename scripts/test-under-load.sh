#!/usr/bin/env bash
# Runs the test suite several times while every core is kept busy, to find tests that fail
# only on a loaded machine (a timer that fires late, a deadline that is too tight).
#   scripts/test-under-load.sh [RUNS] [BUILD_DIR]      default: 5 runs, build/
# Build first (scripts/test.sh, or the sanitizer build of the README). Stops at the first run
# that fails and prints the failing tests; exits 0 when every run passed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
build="${2:-$root/build}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no build in $build; run scripts/test.sh first" >&2; exit 2; }

hogs=()
stop_hogs() { [ ${#hogs[@]} -eq 0 ] || kill "${hogs[@]}" 2>/dev/null || true; }
trap stop_hogs EXIT
for _ in $(seq "$(nproc)"); do
    # A plain busy loop per core, at normal priority, as other work on the machine would be.
    bash -c 'while :; do :; done' &
    hogs+=($!)
done

export QT_QPA_PLATFORM=offscreen
for run in $(seq "$runs"); do
    echo "== run $run of $runs with $(nproc) busy cores"
    if ! ctest --test-dir "$build" -j "$(nproc)" --timeout 300 --output-on-failure >"$build/load-run-$run.log" 2>&1; then
        grep -E '^\s+[0-9]+ - ' "$build/load-run-$run.log" || tail -20 "$build/load-run-$run.log"
        echo "== run $run failed; the whole log is $build/load-run-$run.log"
        exit 1
    fi
    grep -E 'tests passed' "$build/load-run-$run.log"
done
echo "== all $runs runs passed under load"
