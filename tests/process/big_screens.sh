#!/usr/bin/env bash
# The real game on a 1920 x 1080 screen with no window manager: F11 and Alt+Enter switch to the
# whole screen and back to the window as it was, the choice is kept in the settings file across
# runs, --windowed overrides it, F11 acts at once while a run is watched, paused or not, and a
# damaged settings file or one that cannot be written costs one line on standard error and
# nothing else. Then the command line without a display.
#
#   big_screens.sh GAME TOOLS_DIR SAMPLE_RUN
set -uo pipefail

game=$1
TOOLS=$2
sample=$3
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"
project=$(cd "$(dirname "$0")/../.." && pwd)
settings=$XDG_CONFIG_HOME/tovalinn/settings.txt
failures=0
fail() {
    echo "FAIL: $*"
    sed 's/^/    stderr: /' "$work/stderr" 2>/dev/null | head -n 10
    failures=$((failures + 1))
}

# start [ARGUMENTS...]: starts the game from the project folder.
start() {
    (cd "$project" && exec "$game" "$@") >/dev/null 2>"$work/stderr" &
    GAME_PID=$!
}

# geometry: the game window's "X,Y WIDTHxHEIGHT" once it has one. Asked anew each time: the
# game replaces its window when it switches.
geometry() {
    local window
    window=$(find_game_window) || return 1
    xdotool getwindowgeometry "$window" 2>/dev/null |
        awk '/Position:/ { p = $2 } /Geometry:/ { g = $2 } END { print p " " g }'
}

# expect_geometry WHAT EXPECTED: waits for the window to take that place and size.
expect_geometry() {
    local deadline=$((SECONDS + PATIENCE)) now=""
    while [ $SECONDS -le $deadline ]; do
        now=$(geometry) && [ "$now" = "$2" ] && return 0
        sleep 0.1
    done
    fail "$1: the window is at '$now', not '$2'"
}

# expect_setting LINE: waits for the settings file to hold LINE; the game writes it right after
# it has switched, and on a busy disk the write takes its time.
expect_setting() {
    local deadline=$((SECONDS + PATIENCE))
    until grep -qx "$1" "$settings" 2>/dev/null; do
        [ $SECONDS -le $deadline ] || { fail "the settings file never said '$1'"; return; }
        sleep 0.1
    done
}

# press KEYS: gives the game window the focus and presses KEYS (xdotool's names).
press() {
    local window
    window=$(find_game_window) || { fail "no game window to press $1 in"; return 1; }
    focus_game "$window" || fail "could not focus the game window"
    xdotool key "$1"
}

finish() {
    close_game
    wait_game "$PATIENCE" || fail "$1: the game did not end with exit code 0 (exit: $GAME_EXIT)"
}

# stderr_lines: how many lines the game wrote on standard error, not counting the graphics
# driver's own remark that this X server has no vertical sync.
stderr_lines() { grep -cv 'vertical sync' "$work/stderr"; }

window="80,40 512x288"
screen="0,0 1920x1080"

# A first run: no settings file. F11 and Alt+Enter both go to the whole screen and back.
start
expect_geometry "a first start" "$window"
[ -e "$settings" ] && fail "a first start wrote a settings file before anything changed"
press F11
expect_geometry "F11" "$screen"
expect_setting "fullscreen yes"
press F11
expect_geometry "F11 again" "$window"
press alt+Return
expect_geometry "Alt+Enter" "$screen"
finish "the whole screen"
[ "$(stderr_lines)" = 0 ] || fail "switching wrote on standard error"

# The next run starts on the whole screen; --windowed starts in the window, and leaves the
# setting alone.
start
expect_geometry "a start with the whole screen remembered" "$screen"
finish "a start on the whole screen"
start --windowed
expect_geometry "--windowed" "$window"
finish "--windowed"
grep -qx "fullscreen yes" "$settings" || fail "--windowed changed the settings file"

# Watching a run, F11 switches at once, with the playback paused too.
start --windowed --replay "$sample"
expect_geometry "--replay" "$window"
press space
press F11
expect_geometry "F11 with the playback paused" "$screen"
finish "F11 while watching"

# A write killed half-way leaves its temporary file; the settings file itself is whole.
printf 'version 1\nfullscr' >"$settings.tmp"
start
expect_geometry "a start beside a leftover temporary file" "$screen"
press F11
expect_geometry "F11 beside a leftover temporary file" "$window"
finish "a leftover temporary file"
[ -e "$settings.tmp" ] && fail "the leftover temporary file is still there after a write"
grep -qx "fullscreen no" "$settings" || fail "the write after a leftover did not land"

# A damaged file: one line naming it, the defaults, and the file as it was.
printf 'version 1\nfullscreen yes\npixel-perf\x01' >"$settings"
cp "$settings" "$work/damaged"
start
expect_geometry "a damaged settings file" "$window"
finish "a damaged settings file"
[ "$(stderr_lines)" = 1 ] || fail "a damaged settings file did not cost exactly one line"
grep -qF "$settings" "$work/stderr" || fail "the line does not name the settings file"
cmp -s "$settings" "$work/damaged" || fail "the damaged settings file was changed"

# A folder that cannot be made: one line when a setting changes, and the game runs on.
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME"
echo "not a folder" >"$XDG_CONFIG_HOME/tovalinn"
start
expect_geometry "an unwritable settings folder" "$window"
press F10
deadline=$((SECONDS + PATIENCE))
until [ "$(stderr_lines)" -ge 1 ] || [ $SECONDS -gt $deadline ]; do sleep 0.05; done
"$TOOLS/wait_frames" "$(find_game_window)" 10 >/dev/null ||
    fail "the game stopped when its settings could not be saved"
finish "an unwritable settings folder"
[ "$(stderr_lines)" = 1 ] || fail "an unwritable settings folder did not cost exactly one line"

# The command line, with no display at all.
help=$(env -u DISPLAY "$game" --help) || fail "--help did not exit with 0"
grep -q "F11" <<<"$help" || fail "--help does not mention F11"
grep -qF "$settings" <<<"$help" || fail "--help does not say where the settings live"
env -u DISPLAY "$game" --version | grep -q "^Tovalinn [0-9]" || fail "--version"
"$game" --fullscreen >/dev/null 2>"$work/stderr"
status=$?
[ "$status" = 2 ] || fail "an unknown option exited with $status, not 2"
grep -q "^Usage: tovalinn" "$work/stderr" || fail "an unknown option printed no usage line"
"$game" stray >/dev/null 2>&1
status=$?
[ "$status" = 2 ] || fail "a stray argument exited with $status, not 2"

[ "$failures" = 0 ] && echo "ok: the whole screen, its setting and the command line"
exit "$failures"
