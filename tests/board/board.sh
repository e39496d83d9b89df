#!/usr/bin/env bash
# The real board on loopback, as a player's game and a hostile stranger meet it: the shipped
# runs go in and come out byte for byte on the page and the API; forged, malformed and
# oversized ones are refused with a 4xx; a request that is no HTTP leaves it serving; kill -9
# in a burst of runs loses none that it answered 201; SIGTERM ends it with status 0.
#   board.sh BOARD MAKE_RUNS WORK_FOLDER
set -uo pipefail
board=$1
make_runs=$2
work=$3
project=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work/data" "$work/runs" "$work/answers"

# shellcheck source=board_process.sh
source "$(dirname "$0")/board_process.sh"
fail() {
    echo "FAIL: $*"
    tail -n 20 "$work/board.log" | sed 's/^/    board: /'
    exit 1
}

# send FILE NAME KEY [ANSWER]: posts a run; prints the status, and leaves the answer in ANSWER
# ($work/answer).
send() {
    curl -s -o "${4:-$work/answer}" -w '%{http_code}' --max-time 30 -X POST \
        -H "X-Tovalinn-Name: $2" -H "X-Tovalinn-Key: $3" --data-binary "@$1" "$URL/api/runs"
}

# Started in a checkout, as the README starts it, the board finds the game's font for its page
# (Debian's copy of it comes first where it is installed).
cd "$project" || fail "no project folder"
start_board 1
cd - >/dev/null || fail "no folder to go back to"
curl -s --max-time 10 -o "$work/font.ttf" "$URL/font.ttf"
cmp -s "$project/files/digi.ttf" "$work/font.ttf" ||
    cmp -s /usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf "$work/font.ttf" ||
    fail "the page's font is not the game's"
n=0
for run in "$project"/tests/replays/*.replay; do
    n=$((n + 1))
    status=$(send "$run" "player $n" "key-of-player-$n-0123456789")
    [ "$status" = 201 ] || fail "$(basename "$run"): $status $(cat "$work/answer")"
    id=$(grep -o '"id":[0-9]*' "$work/answer" | cut -d: -f2)
    curl -s --max-time 10 -o "$work/download" "$URL/runs/$id.replay"
    cmp -s "$run" "$work/download" || fail "$(basename "$run") did not come back byte for byte"
done
page=$(curl -s --max-time 10 "$URL/")
for i in $(seq "$n"); do
    grep -q "player $i<" <<<"$page" || fail "the page does not show player $i"
done
grep -q '"records":\[{' <(curl -s --max-time 10 "$URL/api/board") || fail "no records on /api/board"
echo "the $n shipped runs kept, shown and downloaded byte for byte"

# Forged and malformed.
sample="$project/tests/replays/gamepad.replay"
head -c -10 "$sample" >"$work/cut.replay"
status=$(send "$work/cut.replay" forger key-of-a-forger-0123456789)
[ "$status" = 400 ] || fail "a cut run was $status, not 400: $(cat "$work/answer")"
[ "$(send "$sample" player\ 1 key-of-a-forger-0123456789)" = 403 ] || fail "a taken name was not 403"
[ "$(send "$sample" forger key-of-a-forger-0123456789)" = 409 ] || fail "another's run was not 409"
status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 -X POST -H 'Content-Length: 99999999999' \
    -H 'X-Tovalinn-Name: big' -H 'X-Tovalinn-Key: key-of-a-forger-0123456789' "$URL/api/runs")
[ "$status" = 413 ] || fail "a body said to be 100 GB was $status, not 413"
status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$URL/../../etc/passwd")
[ "${status:0:1}" = 4 ] || fail "a path out of the board was $status"
port=${URL##*:}
printf 'NOT HTTP AT ALL\r\n\r\n' >"/dev/tcp/127.0.0.1/$port" 2>/dev/null
printf '\x00\xff\x16\x03\x01garbage' >"/dev/tcp/127.0.0.1/$port" 2>/dev/null
[ "$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$URL/api/daily")" = 200 ] ||
    fail "the board stopped answering after requests that were no HTTP"
echo "forged, taken, oversized and malformed requests refused with a 4xx; still serving"

# A burst of distinct runs, with the board killed in the middle of it.
"$make_runs" "$work/runs" 40 || fail "make_runs failed"
for i in $(seq 40); do
    send "$work/runs/run-$i.replay" "burst $i" "key-of-burst-$i-0123456789" \
        "$work/answers/$i.json" >"$work/answers/$i.status" 2>/dev/null &
done
# Killed as soon as one has been answered, while the others are on their way.
for _ in $(seq 1000); do
    grep -qs 201 "$work/answers/"*.status && break
    sleep 0.01
done
kill -KILL "$BOARD_PID"
wait
BOARD_PID=
start_board 2
kept=0
for i in $(seq 40); do
    [ "$(cat "$work/answers/$i.status" 2>/dev/null)" = 201 ] || continue
    id=$(grep -o '"id":[0-9]*' "$work/answers/$i.json" | cut -d: -f2)
    [ -n "$id" ] || continue
    rm -f "$work/download"
    curl -s --max-time 10 -o "$work/download" "$URL/runs/$id.replay"
    cmp -s "$work/runs/run-$i.replay" "$work/download" || fail "run $i was answered 201 as $id and lost"
    kept=$((kept + 1))
done
[ "$kept" -ge 1 ] || fail "no run was answered 201 before the kill"
echo "kill -9 in a burst of 40: all $kept runs answered 201 are kept, $((40 - kept)) cut off"

kill -TERM "$BOARD_PID"
wait "$BOARD_PID"
status=$?
BOARD_PID=
[ "$status" = 0 ] || fail "SIGTERM ended the board with $status"
grep -q 'ending on SIGTERM' "$work/board.log" || fail "the board did not say it ended"
echo "SIGTERM ends it with 0"
