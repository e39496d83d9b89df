#!/usr/bin/env bash
# Two board processes on one PostgreSQL database serve one board: a run sent to either is on
# the other's page at once, both hand out the same day's seed, and a name taken on one is taken
# on the other. Runs under with_postgres.sh, which gives the database.
#   two_boards.sh BOARD WORK_FOLDER
set -uo pipefail
board=$1
work=$2
project=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
[ -n "${TOVALINN_TEST_POSTGRES:-}" ] || { echo "FAIL: no database (run under with_postgres.sh)"; exit 1; }

pids=()
stop_boards() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap stop_boards EXIT
fail() {
    echo "FAIL: $*"
    tail -n 10 "$work"/board-*.log | sed 's/^/    /'
    exit 1
}

# start NAME: a board on any free port; waits (ten seconds at most) for it to say where, and
# sets URL.
start() {
    "$board" --listen 127.0.0.1:0 --database "$TOVALINN_TEST_POSTGRES" --rate-limit 0 \
        --run-limit 0 >/dev/null 2>"$work/board-$1.log" &
    pids+=($!)
    for _ in $(seq 200); do
        if grep -q 'listening on' "$work/board-$1.log"; then
            URL=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/board-$1.log" | head -n 1)
            return 0
        fi
        sleep 0.05
    done
    return 1
}
start a || fail "board a never said where it listens"
a=$URL
start b || fail "board b never said where it listens"
b=$URL

seed_a=$(curl -s --max-time 10 "$a/api/daily")
seed_b=$(curl -s --max-time 10 "$b/api/daily")
[ "$seed_a" = "$seed_b" ] || fail "two seeds for one day: $seed_a and $seed_b"

run="$project/tests/replays/eight-hearts.replay"
status=$(curl -s -o "$work/answer" -w '%{http_code}' --max-time 30 -X POST -H 'X-Tovalinn-Name: Ada' \
    -H 'X-Tovalinn-Key: key-of-ada-0123456789' --data-binary "@$run" "$a/api/runs")
[ "$status" = 201 ] || fail "board a answered $status: $(cat "$work/answer")"
curl -s --max-time 10 "$b/" >"$work/page-b.html"
grep -q '>Ada<' "$work/page-b.html" || fail "board b's page does not show the run sent to a"
curl -s --max-time 10 -o "$work/download" "$b/runs/1.replay"
cmp -s "$run" "$work/download" || fail "board b does not give back the run sent to a"
status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 30 -X POST -H 'X-Tovalinn-Name: Ada' \
    -H 'X-Tovalinn-Key: key-of-eve-0123456789' --data-binary "@$project/tests/replays/gamepad.replay" \
    "$b/api/runs")
[ "$status" = 403 ] || fail "Ada's name, taken on a, was $status on b"
echo "two boards on one database: one seed, one page, one owner of each name"
for pid in "${pids[@]}"; do kill -TERM "$pid"; done
for pid in "${pids[@]}"; do wait "$pid" || fail "a board ended badly on SIGTERM"; done
pids=()
