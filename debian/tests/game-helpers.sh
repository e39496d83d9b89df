# shellcheck shell=bash
# Shared by the tests that start the installed game: a private home, a display of its own and
# the window tools of the project's process tests, built against the installed libraries.
# Source it from the top of the source tree.
set -euo pipefail

[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"

work=${AUTOPKGTEST_TMP:-$(mktemp -d)}
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
TOOLS=$work/tools
mkdir -p "$TOOLS"
for tool in capture_window compare_pictures close_window; do
    [ -x "$TOOLS/$tool" ] ||
        g++ -std=c++20 -O1 -Isrc "tests/process/$tool.cpp" -o "$TOOLS/$tool" \
            -lsfml-graphics -lsfml-window -lsfml-system -lX11
done
export TOOLS
# shellcheck source=../../tests/process/game_process.sh
source tests/process/game_process.sh
trap stop_game EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The command a desktop runs from the game's launcher entry, found the way a desktop finds it:
# on a user's path, which on Debian includes /usr/games.
desktop_entry=/usr/share/applications/io.github.tovalinn.Tovalinn.desktop
launcher_command=$(sed -n 's/^Exec=//p' "$desktop_entry")
export PATH=/usr/local/games:/usr/games:$PATH

# start_from_launcher STDERR_FILE: starts the game as its launcher entry does, from /, and
# waits for its window and a title screen that shows the title picture.
start_from_launcher() {
    start_game "$launcher_command" / "$1"
    window=$(find_game_window 20) || fail "the game opened no window (its errors: $(cat "$1"))"
    "$TOOLS/capture_window" "$window" "$work/title.png" || fail "the window stayed blank"
    # The title text is on the left; right of it the window shows the title picture itself.
    "$TOOLS/compare_pictures" --from-x 420 "$work/title.png" \
        /usr/share/games/tovalinn/files/titlescreen.png ||
        fail "the title screen does not show the title picture"
}

# close_and_wait: closes the window as a window manager does; the game must end with 0.
close_and_wait() {
    close_game || fail "could not close the game window"
    wait_game 20 || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
}
