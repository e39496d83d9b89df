# shellcheck shell=bash
# Shared by the scripts that run the real game: a display and homes of their own, start the
# game, find its window, ask it to close and wait, with a deadline, for it to end. Source it;
# TOOLS must name the folder that holds close_window (and capture_window, wait_frames).

# How long a check waits for what it expects (a window, a frame, a file) before it calls it
# missing. Only a failing check waits this long: a passing one goes on at the signal, so a busy
# machine makes a run slower but never makes it fail. Exported, for functions run in subshells.
export PATIENCE=30

# The calling script and the display wrapper, found now, before the script changes folder.
GAME_PROCESS_SCRIPT=$(realpath "$0")
GAME_PROCESS_WITH_DISPLAY=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../scripts/with-display.sh")

# own_homes: gives everything this script starts (the game, its X server) a home,
# configuration, data, cache and state folders of its own, empty at the start: under
# TOVALINN_TEST_HOMES, which the suite sets to a folder in the build tree, or else under
# TOOLS/homes. The player's own files are never read or written, whatever the game does.
own_homes() {
    [ -n "${TOVALINN_OWN_HOMES:-}" ] && return 0
    local root=${TOVALINN_TEST_HOMES:-$TOOLS/homes/$(basename "$0" .sh)}
    rm -rf "$root" || return 1
    mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/state" || return 1
    export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
    export XDG_CACHE_HOME=$root/cache XDG_STATE_HOME=$root/state TOVALINN_OWN_HOMES=1
}

# own_display ARGUMENTS...: runs the calling script again, from the start, on an X display of
# its own, unless it is on one already. Other programs' windows (the unit tests', a game left
# over by another test) then never cover the game, take its focus or answer to its title.
own_display() {
    [ -n "${TOVALINN_OWN_DISPLAY:-}" ] && return 0
    TOVALINN_OWN_DISPLAY=1 exec env -u DISPLAY "$GAME_PROCESS_WITH_DISPLAY" \
        "$GAME_PROCESS_SCRIPT" "$@"
}

# own_sandbox ARGUMENTS...: how every script that runs the game begins: homes and a display of
# its own (above), then a work folder, `work`, that goes when the script ends, together with
# any game the script left running.
own_sandbox() {
    own_homes || exit 1
    own_display "$@"
    work=$(mktemp -d)
    trap 'stop_game; rm -rf "$work"' EXIT
}

# start_game GAME WORKDIR STDERR_FILE: starts GAME in WORKDIR; its pid lands in GAME_PID.
start_game() {
    local game=$1 workdir=$2 stderr_file=$3
    (cd "$workdir" && exec "$game") >/dev/null 2>"$stderr_file" &
    GAME_PID=$!
}

# find_game_window [SECONDS]: prints the game window's id once it exists; fails after SECONDS
# (default PATIENCE) or as soon as the game has ended.
find_game_window() {
    local deadline=$((SECONDS + ${1:-$PATIENCE})) id
    while :; do
        if id=$("$TOOLS/close_window" --find --timeout 0.5 2>/dev/null); then
            echo "$id"
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        [ $SECONDS -lt $deadline ] || return 1
    done
}

# focus_game WINDOW: gives WINDOW the keyboard focus, which the game needs to hear its keys and
# pads. Only a window already shown can take it, and a new one may not be yet: tries for up to
# PATIENCE seconds. (With no window manager, nobody else gives it.)
focus_game() {
    local deadline=$((SECONDS + PATIENCE))
    until timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# capture_until_different WINDOW SHOT REFERENCE: captures WINDOW into SHOT until it differs from
# REFERENCE, for at most PATIENCE seconds. Needs capture_window and compare_pictures in TOOLS.
capture_until_different() {
    local deadline=$((SECONDS + PATIENCE))
    while :; do
        "$TOOLS/capture_window" "$1" "$2" >/dev/null || return 1
        "$TOOLS/compare_pictures" "$2" "$3" >/dev/null || return 0
        [ $SECONDS -lt $deadline ] || return 1
    done
}

# press_until_different KEY WINDOW SHOT REFERENCE: holds KEY (xdotool's name) until WINDOW shows
# something other than REFERENCE, captured into SHOT. The game looks at the keyboard once a
# frame, so a key held for a fixed time could fall between two frames of a slow one.
press_until_different() {
    local shown=0
    xdotool keydown "$1" || return 1
    capture_until_different "$2" "$3" "$4" || shown=1
    xdotool keyup "$1"
    return $shown
}

# hold_for_frames KEY WINDOW FRAMES: holds KEY while WINDOW shows FRAMES frames.
hold_for_frames() {
    local shown=0
    xdotool keydown "$1" || return 1
    "$TOOLS/wait_frames" --timeout "$PATIENCE" "$2" "$3" >/dev/null || shown=1
    xdotool keyup "$1"
    return $shown
}

# wait_for_line PATTERN FILE: until a line of FILE matches PATTERN, for at most PATIENCE
# seconds; fails at once if the game has ended.
wait_for_line() {
    local deadline=$((SECONDS + PATIENCE))
    until grep -q "$1" "$2" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || return 1
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.05
    done
}

# exec_in_known_caves COMMAND...: replaces the (sub)shell with COMMAND, its calendar frozen at
# one moment while the monotonic clock its frames run by goes on. The game seeds its caves with
# the calendar time, so it then carves the same first world on every run, one whose heart lies
# away from the explorer. A cave of its own would now and then put the explorer straight onto
# the heart: a world won at once, whose keys only turn the character, which shows its message
# two seconds later and gives way to the next world, crawlers and all, three seconds after.
exec_in_known_caves() {
    local faketime
    faketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$') || {
        echo "libfaketime is not installed (apt-get install faketime)" >&2
        exit 1
    }
    # A sanitizer build wants its runtime loaded first; the preloaded library comes first.
    FAKETIME="2026-01-01 00:00:00" DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD }$faketime" exec "$@"
}

# save_run: F9, and the file it saved the run in, from the line the game says on standard
# output, which the caller keeps in $work/stdout.
save_run() {
    local saved deadline=$((SECONDS + PATIENCE))
    saved=$(grep -c '^Saved the run' "$work/stdout")
    xdotool key F9
    until [ "$(grep -c '^Saved the run' "$work/stdout")" -gt "$saved" ]; do
        [ $SECONDS -lt $deadline ] || fail "F9 saved nothing"
        sleep 0.05
    done
    sed -n 's/^Saved the run ([0-9 ]* frames\{0,1\}) in \(.*\)$/\1/p' "$work/stdout" | tail -n 1
}

# close_game: sends the game window a close request (WM_DELETE_WINDOW).
close_game() {
    "$TOOLS/close_window" --timeout "$PATIENCE" >/dev/null
}

# wait_game SECONDS: waits up to SECONDS from now for the game to end and sets GAME_EXIT to its
# exit code. Past the deadline it kills the game, sets GAME_EXIT=timeout and fails.
wait_game() {
    local limit_ns=$(($1 * 1000000000)) since
    since=$(date +%s%N)
    while kill -0 "$GAME_PID" 2>/dev/null; do
        if [ $(($(date +%s%N) - since)) -ge "$limit_ns" ]; then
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
