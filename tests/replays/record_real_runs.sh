#!/usr/bin/env bash
# Records the two runs the pilot cannot play, with the real game in a real window: one that
# goes to the whole screen and back in the middle of the run (F11), and one played with a
# gamepad (fakepad shows SFML an Xbox 360 pad that this script drives). Needs an X display
# and xdotool; run it under scripts/with-display.sh from the project root:
#
#   tests/replays/record_real_runs.sh GAME TOOLS_DIR FAKEPAD_LIBRARY [FOLDER]
#
# TOOLS_DIR holds close_window (build/tests/process). The game gets homes of its own.
set -uo pipefail

game=$1
TOOLS=$2
fakepad=$3
out=${4:-tests/replays}
# shellcheck source=../process/game_process.sh
source "$(dirname "$0")/../process/game_process.sh"

work=$(mktemp -d)
trap 'stop_game; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$HOME"

hold() { xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1"; }

record() {
    local name=$1
    shift
    "$@" --windowed --record "$out/$name.replay" >"$work/stdout" 2>"$work/stderr" &
    GAME_PID=$!
    WINDOW=$(find_game_window) || { echo "$name: no window" >&2; exit 1; }
    focus_game "$WINDOW" || { echo "$name: no focus" >&2; exit 1; }
}

finish() {
    close_game
    wait_game 30 || { echo "$1: the game did not end (exit $GAME_EXIT)" >&2; exit 1; }
    cat "$work/stdout"
}

record fullscreen-mid-run "$game"
hold 1 0.2
hold Right 1
hold Down 0.6
xdotool key F11
sleep 1.5
WINDOW=$(find_game_window) && focus_game "$WINDOW"
hold Left 1
hold Up 0.6
xdotool key F11
sleep 1.5
WINDOW=$(find_game_window) && focus_game "$WINDOW"
hold Right 0.8
finish fullscreen-mid-run

control=$work/pad.ctl
: >"$control"
pad() { echo "$*" >>"$control"; }
export FAKEPAD_CTL=$control
record gamepad env LD_PRELOAD="$fakepad" "$game"
pad button 0 1
sleep 0.3
pad button 0 0
pad axis hat0x 32767
sleep 1
pad axis hat0x 0
pad axis hat0y 32767
sleep 0.8
pad axis hat0y 0
pad axis x -32767
sleep 0.8
pad axis x 0
pad button 6 1
sleep 0.3
pad button 6 0
sleep 0.8
finish gamepad
