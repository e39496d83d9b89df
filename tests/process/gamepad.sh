#!/usr/bin/env bash
# The real game with a gamepad, through SFML's own joystick code: fakepad, preloaded, shows it
# an Xbox 360 pad that this script drives. The D-pad's four directions reach the game the right
# way round; the pad's first button leaves the title screen, the D-pad walks the character, and
# a pad pulled out mid-walk leaves nothing held.
#
#   gamepad.sh GAME TOOLS_DIR FAKEPAD_LIBRARY
set -uo pipefail

game=$1
TOOLS=$2
fakepad=$3
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"
project=$(cd "$(dirname "$0")/../.." && pwd)
control=$work/pad.ctl
: >"$control"

fail() {
    echo "FAIL: $*"
    grep -v '^fakepad: ' "$work/stderr" 2>/dev/null | sed 's/^/    stderr: /' | head -n 10
    exit 1
}

pad() { echo "$*" >>"$control"; }

# Each way of the D-pad as the system's joystick driver reports it, read by the game as SFML
# gives it: the vertical axis as much as the horizontal one.
for way in "hat0x -32767:left" "hat0x 32767:right" "hat0y -32767:up" "hat0y 32767:down"; do
    echo "axis ${way%:*}" >"$work/way.ctl"
    heard=$(FAKEPAD_CTL=$work/way.ctl LD_PRELOAD=$fakepad "$TOOLS/pad_keys")
    [ "$heard" = "${way#*:}" ] || fail "the D-pad's axis ${way%:*} reads as '$heard', not '${way#*:}'"
done

# The game's standard error carries fakepad's notes too: "applied: LINE" tells when the pad
# has taken a line of the script.
# In known caves: a world won at once would show its message between the pictures that must
# show the character standing still.
(cd "$project" && FAKEPAD_DEBUG=1 FAKEPAD_CTL=$control LD_PRELOAD=$fakepad \
    exec_in_known_caves "$game") >/dev/null 2>"$work/stderr" &
GAME_PID=$!
window=$(find_game_window) || fail "the game opened no window"
# The game hears its pads, like its keys, only while it has the focus.
focus_game "$window" || fail "could not focus the game window"
"$TOOLS/capture_window" --timeout "$PATIENCE" "$window" "$work/title.png" >/dev/null ||
    fail "the title stayed blank"

# The frame in which the button is first held still shows the title; the next one, the world,
# which stands still until something moves in it.
pad button 0 1
capture_until_different "$window" "$work/level.png" "$work/title.png" ||
    fail "button A did not leave the title"
pad button 0 0

pad axis hat0x 32767
capture_until_different "$window" "$work/walking.png" "$work/level.png" ||
    fail "the D-pad did not walk"

# Once the pad has taken the unplugging, SFML sees it gone in the next frame at the latest and
# the game hears nothing from the one after: two more frames may still walk. Wait_frames may
# count a frame twice, so it waits for twice as many as needed.
pad unplug 0
deadline=$((SECONDS + PATIENCE))
until grep -qx 'fakepad: applied: unplug 0' "$work/stderr"; do
    [ $SECONDS -lt $deadline ] || fail "the pad never took the unplugging"
    sleep 0.05
done
"$TOOLS/wait_frames" "$window" 6 >/dev/null || fail "the game stopped showing frames"
"$TOOLS/capture_window" "$window" "$work/unplugged.png" >/dev/null
"$TOOLS/wait_frames" "$window" 20 >/dev/null || fail "the game stopped showing frames"
"$TOOLS/capture_window" "$window" "$work/later.png" >/dev/null
"$TOOLS/compare_pictures" "$work/later.png" "$work/unplugged.png" >/dev/null ||
    fail "the character walked on after the pad was pulled out"

close_game
wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
echo "ok: the D-pad reads the right way round; a pad starts the game, walks, and holds nothing once pulled out"
