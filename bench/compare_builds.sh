#!/usr/bin/env bash
# What a frame of the real game costs in two builds, measured in turns so that whatever else
# the machine is doing falls on both alike: runs OLD, then NEW, ROUNDS times (default 3), each
# for SECONDS of wall time (default 10) on the title screen, with homes of its own and no
# settings file, and prints each run's CPU time per frame (user + system over 30 frames a
# second) and the mean of each build.
#
#   bench/compare_builds.sh OLD_TOVALINN NEW_TOVALINN [ROUNDS] [SECONDS]
#                                 (run by hand, not by CI; builds build/ for close_window)
#
# Both programs run from the project folder, so both read its files/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TOVALINN_COMPARE_DISPLAY:-}" ]; then
    TOVALINN_COMPARE_DISPLAY=1 exec scripts/with-display.sh "$0" "$@"
fi
[ $# -ge 2 ] || { sed -n '2,12p' "$0"; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
rounds=${3:-3}
seconds=${4:-10}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
cmake --build build --target close_window >/dev/null
close_window=build/tests/process/close_window
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$HOME"

# run PROGRAM: its CPU milliseconds per frame over $seconds.
run() {
    local start
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %e' -o "$work/time" "$1" >/dev/null 2>&1 &
    pid=$!
    "$close_window" --find --timeout 20 >/dev/null
    while [ $(($(date +%s%N) - start)) -lt $((seconds * 1000000000)) ]; do sleep 0.05; done
    "$close_window" --timeout 2 >/dev/null
    wait "$pid"
    pid=
    awk '{ printf "%.3f\n", 1000 * ($1 + $2) / (30 * $3) }' "$work/time"
}

old_runs=() new_runs=()
for round in $(seq 1 "$rounds"); do
    old_runs+=("$(run "$old")")
    new_runs+=("$(run "$new")")
    echo "round $round: old ${old_runs[-1]} ms, new ${new_runs[-1]} ms of CPU a frame"
done
mean() { printf '%s\n' "$@" | awk '{ s += $1 } END { printf "%.3f", s / NR }'; }
echo "mean: old $(mean "${old_runs[@]}") ms, new $(mean "${new_runs[@]}") ms of CPU a frame"
