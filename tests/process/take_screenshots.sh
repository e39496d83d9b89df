#!/usr/bin/env bash
# Takes the README's two screenshots of the real game: the title screen as it opens, and a
# world just after pressing 1, with the character walked a few steps.
#
#   tests/process/take_screenshots.sh [OUT_DIR [GAME TOOLS_DIR]]
#
# By hand, with no arguments, it builds what it needs in build/ and writes
# docs/screenshot-title.png and docs/screenshot-level.png. The test suite passes a folder in
# the build tree instead. Uses the current display, or starts a private Xvfb.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
if [ -z "${TOVALINN_SCREENSHOT_DISPLAY:-}" ]; then
    TOVALINN_SCREENSHOT_DISPLAY=1 exec scripts/with-display.sh "$0" "$@"
fi
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

out=${1:-docs}
if [ $# -ge 3 ]; then
    game=$2
    TOOLS=$3
else
    cmake --build build --target tovalinn close_window capture_window >/dev/null || exit 1
    game=$PWD/build/tovalinn
    TOOLS=$PWD/build/tests/process
fi
# shellcheck source=game_process.sh
source tests/process/game_process.sh

mkdir -p "$out"
work=$(mktemp -d)
trap 'stop_game; rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    sed 's/^/    stderr: /' "$work/stderr"
    failed=1
}

# hold KEY SECONDS: presses KEY through the XTEST keyboard, which the game reads.
hold() {
    xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1"
}

start_game "$game" "$PWD" "$work/stderr"
if ! window=$(find_game_window); then
    fail "the game opened no window"
    exit 1
fi
# capture_window waits until the window shows a picture, not one flat colour.
"$TOOLS/capture_window" "$window" "$out/screenshot-title.png" || fail "the title screen stayed blank"

# The game listens to keys only while it has the focus; with no window manager to give it, ask.
focus_game "$window" || fail "could not focus the game window"
hold 1 0.2
sleep 0.3
hold Right 0.4
hold Down 0.3
hold Right 0.3
"$TOOLS/capture_window" "$window" "$out/screenshot-level.png" || fail "the world stayed blank"
if cmp -s "$out/screenshot-title.png" "$out/screenshot-level.png"; then
    fail "pressing 1 did not leave the title screen"
fi

close_game
wait_game 15 || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
[ "$failed" = 0 ] && echo "ok: wrote $out/screenshot-title.png and $out/screenshot-level.png"
exit "$failed"
