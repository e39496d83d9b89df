#!/usr/bin/env bash
# The game sends runs to a real board on loopback: every shipped recording goes in through
# --submit and is counted (status 0, one line naming what counted); a forged one comes back
# refused with the board's reason (1); a board that is not there costs one line (1); and with no
# board or name set, nothing is sent at all (2). The game's homes and settings are the test's.
#   submit.sh GAME BOARD MAKE_RUNS WORK_FOLDER
set -uo pipefail
game=$1
board=$2
make_runs=$3
work=$4
project=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work/data" "$work/home" "$work/config" "$work/share"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/share
unset DISPLAY WAYLAND_DISPLAY

# shellcheck source=board_process.sh
source "$(dirname "$0")/board_process.sh"
fail() {
    echo "FAIL: $*"
    sed 's/^/    /' "$work/out" 2>/dev/null | head -n 5
    exit 1
}

start_board 1
url=$URL

"$game" --submit "$project/tests/replays/gamepad.replay" >"$work/out" 2>&1
[ $? = 2 ] || fail "with no board set, --submit did not end with 2"
grep -q "\"POST" "$work/board.log" && fail "something reached the board with no board set"

first=true
for run in "$project"/tests/replays/*.replay; do
    if $first; then
        # The board and the name are kept for the runs after.
        "$game" --submit "$run" --board "$url" --name "Ada Lovelace" >"$work/out" 2>&1
        first=false
    else
        "$game" --submit "$run" >"$work/out" 2>&1
    fi
    status=$?
    [ "$status" = 0 ] || fail "$(basename "$run"): --submit ended with $status"
    [ "$(wc -l <"$work/out")" = 1 ] || fail "$(basename "$run"): not one line"
    grep -q 'counted run [0-9]' "$work/out" || fail "$(basename "$run"): no run counted"
done

"$make_runs" "$work" 1 forged || fail "make_runs could not forge a run"
"$game" --submit "$work/forged.replay" >"$work/out" 2>&1
[ $? = 1 ] || fail "a forged run did not end with 1"
grep -q 'differs at frame' "$work/out" || fail "a forged run was not refused with the board's reason"

kill -KILL "$BOARD_PID"
wait "$BOARD_PID" 2>/dev/null
BOARD_PID=
"$game" --submit "$project/tests/replays/gamepad.replay" >"$work/out" 2>&1
[ $? = 1 ] || fail "a board that is not there did not end with 1"
[ "$(wc -l <"$work/out")" = 1 ] || fail "a board that is not there cost more than one line"
echo "every shipped run counted through --submit; forged refused; no board, no sending"
