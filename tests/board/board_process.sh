# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034  # board and work come from the caller, which reads URL
# Sourced by the board's process tests: starts the real board and always stops it. The caller
# sets `board` (the program) and `work` (its folder) and defines fail.
#   start_board N [ARGUMENT...]   starts it for the Nth time in this work folder, on any free
#                                 port with its runs in $work/data and no rate limits, and waits
#                                 (ten seconds at most) for its line saying where it listens;
#                                 sets BOARD_PID and URL. Its log is $work/board.log.
BOARD_PID=
stop_board() {
    [ -n "$BOARD_PID" ] && kill -KILL "$BOARD_PID" 2>/dev/null
    wait 2>/dev/null
}
trap stop_board EXIT

start_board() {
    local nth=$1
    shift
    "$board" --listen 127.0.0.1:0 --data "$work/data" --rate-limit 0 --run-limit 0 "$@" \
        >/dev/null 2>>"$work/board.log" &
    BOARD_PID=$!
    for _ in $(seq 200); do
        if [ "$(grep -c 'listening on' "$work/board.log")" -ge "$nth" ]; then
            URL=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/board.log" | tail -n 1)
            return 0
        fi
        kill -0 "$BOARD_PID" 2>/dev/null || fail "the board ended at start"
        sleep 0.05
    done
    fail "the board never said where it listens"
}
