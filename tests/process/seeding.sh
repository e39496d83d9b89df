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

work=$(mktemp -d)
trap 'stop_game; rm -rf "$work"' EXIT
project=$(cd "$(dirname "$0")/../.." && pwd)

# first_world PICTURE: starts the game, presses 1 and captures the world it shows. Prints the
# second by which the game had seeded its draws (its window exists only after that).
first_world() {
    start_game "$game" "$project" "$work/stderr"
    local window
    window=$(find_game_window) || { echo "FAIL: the game opened no window" >&2; return 1; }
    date +%s
    focus_game "$window" || return 1
    xdotool keydown 1 && sleep 0.2 && xdotool keyup 1
    sleep 0.2
    "$TOOLS/capture_window" "$window" "$1" >/dev/null || return 1
    close_game
    wait_game 15 || { echo "FAIL: the game did not end (exit: $GAME_EXIT)" >&2; return 1; }
}

seeded=$(first_world "$work/first.png") || exit 1
# The next start must fall in a later second; that takes at most one more second.
while [ "$(date +%s)" -le "$seeded" ]; do sleep 0.05; done
first_world "$work/second.png" >/dev/null || exit 1

if "$TOOLS/compare_pictures" "$work/first.png" "$work/second.png" >/dev/null; then
    echo "FAIL: two starts in different seconds showed the same first world"
    exit 1
fi
echo "ok: two starts a second apart carved different worlds"
