#!/usr/bin/env bash
# Shows the suite steady on a machine that has no time to spare: builds it, then runs the whole
# suite (unit, soak and process tests) REPEATS times at -j4 while three busy loops keep every
# core over-full and a fourth keeps the disk busy writing and syncing a file. Any failure in any
# repeat fails the run. Uses the current display or a private Xvfb, and a private sound server,
# as test.sh does; stops every loop it started, however it ends.
#
#   scripts/stress-tests.sh [REPEATS]     REPEATS: 5 unless given
#
# Slow: on two cores one repeat takes several minutes (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${1:-5}
case "$repeats" in
    '' | *[!0-9]*) echo "usage: stress-tests.sh [REPEATS]" >&2; exit 2 ;;
esac

if [ -z "${TOVALINN_STRESS_READY:-}" ]; then
    scripts/install-deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)"
    export ALSOFT_DRIVERS=null TOVALINN_STRESS_READY=1
    exec scripts/with-display.sh scripts/with-audio.sh "$0" "$@"
fi

loads=()
disk=build/stress-disk
stop_loads() {
    local pid
    for pid in "${loads[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -f "$disk"
}
trap stop_loads EXIT

for _ in 1 2 3; do
    (while :; do :; done) &
    loads+=($!)
done
# 64 MiB written and synced to disk, over and over.
(while :; do dd if=/dev/zero of="$disk" bs=1M count=64 conv=fsync status=none; done) &
loads+=($!)

failed=0
for repeat in $(seq 1 "$repeats"); do
    started=$SECONDS
    if ctest --test-dir build -j4 --output-on-failure >"build/stress-$repeat.log" 2>&1; then
        echo "repeat $repeat of $repeats: passed in $((SECONDS - started)) s"
    else
        failed=$((failed + 1))
        echo "repeat $repeat of $repeats: FAILED after $((SECONDS - started)) s:"
        sed -n '/The following tests FAILED/,$p' "build/stress-$repeat.log"
        echo "    (the whole run: build/stress-$repeat.log)"
    fi
done
echo "$((repeats - failed)) of $repeats repeats passed under load"
[ "$failed" = 0 ]
