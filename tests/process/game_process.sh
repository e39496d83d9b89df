# shellcheck shell=bash
# Shared by the scripts that run the real game: start it, find its window, ask it to close and
# wait, with a deadline, for it to end. Source it; TOOLS must name the folder that holds
# close_window (and capture_window).

# start_game GAME WORKDIR STDERR_FILE: starts GAME in WORKDIR; its pid lands in GAME_PID.
start_game() {
    local game=$1 workdir=$2 stderr_file=$3
    (cd "$workdir" && exec "$game") >/dev/null 2>"$stderr_file" &
    GAME_PID=$!
    GAME_START=$(date +%s%N)
}

# find_game_window [SECONDS]: prints the game window's id once it exists; fails after SECONDS
# (default 10) or as soon as the game has ended.
find_game_window() {
    local deadline=$(($(date +%s) + ${1:-10})) id
    while :; do
        if id=$("$TOOLS/close_window" --find --timeout 0.5 2>/dev/null); then
            echo "$id"
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        [ "$(date +%s)" -lt "$deadline" ] || return 1
    done
}

# focus_game WINDOW: gives WINDOW the keyboard focus, which the game needs to hear its keys and
# pads. Only a window already shown can take it, and a new one may not be yet: tries for up to
# 5 s. (With no window manager, nobody else gives it.)
focus_game() {
    local deadline=$((SECONDS + 5))
    until timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# capture_until_different WINDOW SHOT REFERENCE: captures WINDOW into SHOT until it differs from
# REFERENCE, for at most 5 s. Needs capture_window and compare_pictures in TOOLS.
capture_until_different() {
    local deadline=$((SECONDS + 5))
    while :; do
        "$TOOLS/capture_window" "$1" "$2" >/dev/null || return 1
        "$TOOLS/compare_pictures" "$2" "$3" >/dev/null || return 0
        [ $SECONDS -lt $deadline ] || return 1
    done
}

# close_game: sends the game window a close request (WM_DELETE_WINDOW).
close_game() {
    "$TOOLS/close_window" --timeout 2 >/dev/null
}

# wait_game SECONDS: waits until SECONDS after start for the game to end and sets GAME_EXIT to
# its exit code. Past the deadline it kills the game, sets GAME_EXIT=timeout and fails.
wait_game() {
    local limit_ns=$(($1 * 1000000000))
    while kill -0 "$GAME_PID" 2>/dev/null; do
        if [ $(($(date +%s%N) - GAME_START)) -ge "$limit_ns" ]; then
            kill -KILL "$GAME_PID" 2>/dev/null || true
            wait "$GAME_PID" 2>/dev/null || true
            GAME_EXIT=timeout
            return 1
        fi
        sleep 0.05
    done
    GAME_EXIT=0
    wait "$GAME_PID" || GAME_EXIT=$?
    [ "$GAME_EXIT" = 0 ]
}

# stop_game: makes sure a game left running by a failed check does not outlive the script.
stop_game() {
    if [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill -KILL "$GAME_PID" 2>/dev/null || true
        wait "$GAME_PID" 2>/dev/null || true
    fi
}
