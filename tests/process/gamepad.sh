#!/usr/bin/env bash
# The real game with a gamepad, through SFML's own joystick code: fakepad, preloaded, shows it
# an Xbox 360 pad that this script drives. The pad's first button leaves the title screen, the
# D-pad walks the character, and a pad pulled out mid-walk leaves nothing held.
#
#   gamepad.sh GAME TOOLS_DIR FAKEPAD_LIBRARY
set -uo pipefail

game=$1
TOOLS=$2
fakepad=$3
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"

work=$(mktemp -d)
trap 'stop_game; rm -rf "$work"' EXIT
project=$(cd "$(dirname "$0")/../.." && pwd)
control=$work/pad.ctl
: >"$control"
export XDG_CONFIG_HOME=$work/config

fail() {
    echo "FAIL: $*"
    sed 's/^/    stderr: /' "$work/stderr" | head -n 10
    exit 1
}

pad() { echo "$*" >>"$control"; }

(cd "$project" && FAKEPAD_CTL=$control LD_PRELOAD=$fakepad exec "$game") >/dev/null \
    2>"$work/stderr" &
GAME_PID=$!
GAME_START=$(date +%s%N)
window=$(find_game_window) || fail "the game opened no window"
# The game hears its pads, like its keys, only while it has the focus.
focus_game "$window" || fail "could not focus the game window"
"$TOOLS/capture_window" "$window" "$work/title.png" >/dev/null || fail "the title stayed blank"

pad button 0 1
capture_until_different "$window" "$work/level.png" "$work/title.png" ||
    fail "button A did not leave the title"
pad button 0 0
sleep 0.3
"$TOOLS/capture_window" "$window" "$work/level.png" >/dev/null

pad axis hat0x 32767
capture_until_different "$window" "$work/walking.png" "$work/level.png" ||
    fail "the D-pad did not walk"
pad unplug 0
sleep 0.3
"$TOOLS/capture_window" "$window" "$work/unplugged.png" >/dev/null
sleep 0.5
"$TOOLS/capture_window" "$window" "$work/later.png" >/dev/null
"$TOOLS/compare_pictures" "$work/later.png" "$work/unplugged.png" >/dev/null ||
    fail "the character walked on after the pad was pulled out"

close_game
wait_game 15 || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
echo "ok: a pad starts the game, walks, and holds nothing once pulled out"
