#!/usr/bin/env bash
# Takes the README's two screenshots of the real game: the title screen as it opens, and a
# world just after pressing 1, with the character walked a few steps.
#
#   tests/process/take_screenshots.sh [OUT_DIR [GAME TOOLS_DIR]]
#
# By hand, with no arguments, it builds what it needs in build/ and writes
# docs/screenshot-title.png and docs/screenshot-level.png. The test suite passes a folder in
# the build tree instead. Runs the game on a private Xvfb, with homes of its own.
set -uo pipefail
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
cd "$(dirname "$0")/../.." || exit 1
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

out=${1:-docs}
TOOLS=${3:-$PWD/build/tests/process}
own_sandbox "$@"
if [ $# -ge 3 ]; then
    game=$2
else
    cmake --build build --target tovalinn close_window capture_window compare_pictures \
        wait_frames >/dev/null || exit 1
    game=$PWD/build/tovalinn
fi

mkdir -p "$out"
failed=0
fail() {
    echo "FAIL: $*"
    sed 's/^/    stderr: /' "$work/stderr"
    failed=1
}

start_game "$game" "$PWD" "$work/stderr"
if ! window=$(find_game_window); then
    fail "the game opened no window"
    exit 1
fi
# capture_window waits until the window shows a picture, not one flat colour.
"$TOOLS/capture_window" --timeout "$PATIENCE" "$window" "$out/screenshot-title.png" ||
    fail "the title screen stayed blank"

# The game listens to keys only while it has the focus; with no window manager to give it, ask.
focus_game "$window" || fail "could not focus the game window"
# Keys go in through the XTEST keyboard, which the game reads; the walk is counted in frames,
# so the picture is the same however fast the machine is.
press_until_different 1 "$window" "$work/level.png" "$out/screenshot-title.png" ||
    fail "pressing 1 did not leave the title screen"
hold_for_frames Right "$window" 12
hold_for_frames Down "$window" 9
hold_for_frames Right "$window" 9
"$TOOLS/capture_window" "$window" "$out/screenshot-level.png" || fail "the world stayed blank"

close_game
wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
[ "$failed" = 0 ] && echo "ok: wrote $out/screenshot-title.png and $out/screenshot-level.png"
exit "$failed"
