#!/usr/bin/env bash
# Builds, lints and runs the suite, then runs it again under the sanitizers; called by test.sh
# with a display in place.
#   run-tests.sh [--no-sanitizers]   --no-sanitizers: only the normal build's run (CI's later
#                                    legs, after the first has run the sanitizers and the fuzzer)
set -euo pipefail
jobs=$(nproc)
sanitizers=true
case "${1:-}" in
    "") ;;
    --no-sanitizers) sanitizers=false ;;
    *) echo "usage: run-tests.sh [--no-sanitizers]" >&2; exit 2 ;;
esac

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
scripts/lint.sh build
ctest --test-dir build --output-on-failure -j"$jobs"

[ "$sanitizers" = true ] || exit 0
# Leak checking scans every thread's stack, static thread-local storage, the heap and the
# globals. Not the dynamic thread-local blocks of libraries opened at run time: GCC 12's
# runtime finds them by intercepting __tls_get_addr, and with Debian 12's C library it can read
# a stale entry of the graphics drivers' blocks as a range of gigabytes, and its leak checker
# then crashes at exit ("Tracer caught signal 11"), whichever test ran.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVALINN_SANITIZE=ON \
    -DTOVALINN_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
