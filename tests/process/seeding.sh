#!/usr/bin/env bash
# Each run is seeded from the calendar time: two starts in different seconds carve different
# worlds. Starts the real game twice, presses 1 in each and compares the first world shown.
#
#   seeding.sh GAME TOOLS_DIR
set -uo pipefail

game=$1
TOOLS=$2
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"
project=$(cd "$(dirname "$0")/../.." && pwd)

# first_world PICTURE: starts the game, holds 1 until the title gives way to the first world,
# captures that world and closes the game. Sets SEEDED to the second by which the game had
# seeded its draws (its window exists only after that). Runs in this shell, not a subshell, so
# that the exit trap knows the game it started.
first_world() {
    start_game "$game" "$project" "$work/stderr"
    local window
    window=$(find_game_window) || { echo "FAIL: the game opened no window" >&2; return 1; }
    SEEDED=$(date +%s)
    focus_game "$window" || { echo "FAIL: could not focus the game window" >&2; return 1; }
    "$TOOLS/capture_window" --timeout "$PATIENCE" "$window" "$work/title.png" >/dev/null ||
        { echo "FAIL: the title stayed blank" >&2; return 1; }
    press_until_different 1 "$window" "$1" "$work/title.png" ||
        { echo "FAIL: pressing 1 did not leave the title" >&2; return 1; }
    close_game
    wait_game "$PATIENCE" || { echo "FAIL: the game did not end (exit: $GAME_EXIT)" >&2; return 1; }
}

first_world "$work/first.png" || exit 1
# The next start must fall in a later second; that takes at most one more second.
while [ "$(date +%s)" -le "$SEEDED" ]; do sleep 0.05; done
first_world "$work/second.png" || exit 1

if "$TOOLS/compare_pictures" "$work/first.png" "$work/second.png" >/dev/null; then
    echo "FAIL: two starts in different seconds showed the same first world"
    exit 1
fi
echo "ok: two starts a second apart carved different worlds"
