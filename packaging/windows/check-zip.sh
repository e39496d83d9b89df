#!/usr/bin/env bash
# Tries the Windows build as a player would, under Wine with a private Xvfb: unpacks the zip
# into an empty folder, starts tovalinn.exe from another working directory and checks that
#  - the window shows the title picture;
#  - 1 leaves the title screen, nothing moves while no key is held, and holding Right moves
#    the character (a small part of the picture changes);
#  - F1 opens the options screen over the game, and closes it;
#  - closing the window ends the game with exit code 0;
#  - without any audio device the game says so in one line, and says little else;
#  - with OpenAL Soft's wave writer set up beside the exe, the music is in the written WAV;
#  - every recorded run of the suite verifies under Windows, and the run recorded there
#    verifies on Linux;
#  - --submit sends runs to a board on loopback through Windows' own HTTP client: the board's
#    refusal comes back in one line, and the run recorded under Windows is counted.
#   packaging/windows/check-zip.sh [ZIP]     ZIP defaults to the one build-zip.sh made last
# Installs what it needs. Exits 1 on the first failed check.
set -euo pipefail
started=$(date +%s)
project=$(cd "$(dirname "$0")/../.." && pwd)
zip=${1:-$(ls -t "$project"/build-windows/tovalinn-*-windows-x86_64.zip 2>/dev/null | head -n 1)}
[ -f "$zip" ] || { echo "no Windows zip: run packaging/windows/build-zip.sh first" >&2; exit 2; }
zip=$(realpath "$zip")

step() { echo "== $* ($(($(date +%s) - started)) s)"; }
fail() {
    echo "FAIL: $*"
    echo "check-zip: FAILED after $(($(date +%s) - started)) s"
    exit 1
}
export -f step fail
export started

step "installing Wine and the window tools' needs"
"$project/scripts/install-deps.sh" --play
"$project/scripts/install-deps.sh" --windows-check

work=$(mktemp -d /tmp/tovalinn-wine.XXXXXX)
export WINEPREFIX=$work/wine
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The tools that find, photograph and close the game's window; Wine's windows are X windows.
export TOOLS=$work/tools
mkdir -p "$TOOLS"
for tool in capture_window compare_pictures close_window; do
    g++ -std=c++20 -O1 -I"$project/src" "$project/tests/process/$tool.cpp" -o "$TOOLS/$tool" \
        -lsfml-graphics -lsfml-window -lsfml-system -lX11
done

# Every new Wine prefix maps drive Z: to the root of the file system, so a Linux path is spelled
# for Windows without asking winepath: that is a Wine program of its own, and while the
# wineserver of the run before it is still shutting down it can print nothing at all.
windows_path() {
    local path
    path=$(realpath -m "$1")
    printf 'Z:%s' "${path//\//\\}"
}

step "building the Linux game and board beside it"
export HOST=$project/build-windows/host
cmake --build "$HOST" --target tovalinn tovalinn-board >/dev/null ||
    fail "the Linux build of the game and the board did not build"

step "unpacking $(basename "$zip") into an empty folder"
mkdir -p "$work/player" "$work/elsewhere"
unzip -q "$zip" -d "$work/player"
export GAME_DIR
GAME_DIR=$(dirname "$(find "$work/player" -name tovalinn.exe)")
for file in OpenAL32.dll files/titlescreen.png files/digi.ttf README.txt licences/SFML.txt \
    licences/Tovalinn.txt sources/SOURCES.txt locale/{de,es,fr,ja}/LC_MESSAGES/tovalinn.mo \
    files/readme.{de,es,fr,ja}.txt; do
    [ -e "$GAME_DIR/$file" ] || fail "the zip lacks $file"
done
ls "$GAME_DIR"/sources/openal-soft_*.orig.tar.gz >/dev/null ||
    fail "the zip lacks OpenAL Soft's source"
# A windowed program (no console), with the heart icon and its version for Explorer.
file "$GAME_DIR/tovalinn.exe" | grep 'PE32+ executable (GUI) x86-64' >/dev/null ||
    fail "tovalinn.exe is not a 64-bit windowed program: $(file -b "$GAME_DIR/tovalinn.exe")"
wrestool -l --type=14 "$GAME_DIR/tovalinn.exe" | grep group_icon >/dev/null ||
    fail "tovalinn.exe has no icon"
version=$(unzip -Z1 "$zip" | sed -n 's|^tovalinn-\(.*\)-windows-x86_64/$|\1|p')
wrestool -x --raw --type=16 "$GAME_DIR/tovalinn.exe" | strings -e l | grep -A1 -x ProductVersion |
    grep -x "$version" >/dev/null || fail "tovalinn.exe carries no version $version"

# Wine's own chatter is not the game's. Its audio drivers are off unless a run asks for sound:
# that is a Windows machine without any audio device. Mono and Gecko are never needed.
export WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d"
export work project
# shellcheck source=../../tests/process/game_process.sh
source "$project/tests/process/game_process.sh"
export -f find_game_window close_game wait_game stop_game

# The game seeds its caves with the calendar time. Frozen at one moment for the game (the
# monotonic clock its frames run by keeps going), it carves the same cave on every run, so the
# checks meet the same first level every time. A cave of its own would now and then put the
# explorer straight onto the heart, and five seconds later the crawlers of the second world
# would move in the picture.
FAKETIME_LIB=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$')
export FAKETIME_LIB

# start_wine_game STDERR_FILE [ARGS...]: starts the exe from a working directory that has no
# files/.
start_wine_game() {
    local stderr_file=$1
    shift
    (cd "$work/elsewhere" && FAKETIME="2026-01-01 00:00:00" DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
        LD_PRELOAD="$FAKETIME_LIB" exec wine "$GAME_DIR/tovalinn.exe" "$@") >/dev/null \
        2>"$stderr_file" &
    GAME_PID=$!
}

# hold_until_different KEY SHOT REFERENCE [SECONDS]: holds KEY down until the window differs
# from REFERENCE, and SECONDS (default 0) longer. A game reads held keys once a frame, so a
# tap could fall between two frames.
hold_until_different() {
    xdotool keydown "$1"
    local status=0
    capture_until_different "$window" "$2" "$3" || status=$?
    sleep "${4:-0}"
    xdotool keyup "$1"
    return $status
}

play_without_sound() {
    start_wine_game "$work/stderr" --record windows.replay
    # Wine starts its own helpers with the first program of a session.
    window=$(find_game_window 30) || fail "the game opened no window"
    "$TOOLS/capture_window" "$window" "$work/title.png" || fail "the title screen stayed blank"
    # The title text is on the left; right of it the window shows the title picture itself.
    "$TOOLS/compare_pictures" --from-x 420 "$work/title.png" "$GAME_DIR/files/titlescreen.png" ||
        fail "the title screen does not show the title picture"
    echo "the title screen shows the title picture"

    timeout 5 xdotool windowfocus --sync "$window" ||
        fail "the game window could not take the focus"
    hold_until_different 1 "$work/level.png" "$work/title.png" ||
        fail "1 did not leave the title screen"
    sleep 0.3
    "$TOOLS/capture_window" "$window" "$work/level.png" >/dev/null
    sleep 0.5
    "$TOOLS/capture_window" "$window" "$work/still.png" >/dev/null
    "$TOOLS/compare_pictures" "$work/still.png" "$work/level.png" >/dev/null ||
        fail "the first level moves while no key is held"
    # The first frame with Right held turns the character to the right; the frames after move
    # it, up to the wall if there is one.
    hold_until_different Right "$work/moved.png" "$work/level.png" 0.5 ||
        fail "holding Right changed nothing"
    sleep 0.3
    "$TOOLS/capture_window" "$window" "$work/moved.png" >/dev/null
    # The character is 16 x 16 pixels: moving it (and maybe picking up a coin on the way, which
    # changes the coin count) changes far less than a tenth of the 512 x 288 picture, and
    # changes pixels over more than its own width.
    local change left right
    change=$("$TOOLS/compare_pictures" --max-differing 3000 "$work/moved.png" "$work/level.png") ||
        fail "holding Right changed too much: $change"
    left=$(sed -n 's/.*within x \([0-9]*\)\.\..*/\1/p' <<<"$change")
    right=$(sed -n 's/.*within x [0-9]*\.\.\([0-9]*\),.*/\1/p' <<<"$change")
    [ $((right - left + 1)) -gt 16 ] || fail "holding Right did not move the character: $change"
    echo "1 left the title screen, and holding Right moved the character: $change"

    # F1 opens the options screen, which shades the whole picture under its rows (more than
    # half of its pixels change); F1 again takes it away and leaves the game paused.
    "$TOOLS/capture_window" "$window" "$work/playing.png" >/dev/null
    xdotool key F1
    capture_until_different "$window" "$work/options.png" "$work/playing.png" ||
        fail "F1 did not open the options screen"
    sleep 0.3
    "$TOOLS/capture_window" "$window" "$work/options.png" >/dev/null
    if change=$("$TOOLS/compare_pictures" --max-differing 73728 "$work/options.png" \
        "$work/playing.png"); then
        fail "F1 changed too little of the picture for the options screen: $change"
    fi
    xdotool key F1
    capture_until_different "$window" "$work/closed.png" "$work/options.png" ||
        fail "F1 did not close the options screen"
    echo "F1 opened the options screen over the game and closed it: $change"

    close_game || fail "could not close the game window"
    wait_game 60 || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
    echo "closing the window ended the game with exit code 0"
}

wine_checks() {
    # Wine sets up its prefix at the first start, and keeps its own processes (the desktop
    # among them) for a few seconds after the last program ends. They must see the same display
    # as the game, or its window gets no OpenGL; so everything here runs under one display, and
    # the game starts only once Wine has settled.
    step "setting up Wine"
    timeout 300 wineboot --init >/dev/null 2>&1 || fail "Wine could not set itself up"
    timeout 60 wineserver --wait || true

    step "playing without any audio device"
    play_without_sound
    echo "what the game printed:"
    sed 's/^/  | /' "$work/stderr"
    if grep -E 'cannot find its files|Failed to' "$work/stderr"; then
        fail "the game did not find all of its files beside the exe"
    fi
    grep -q "No audio output device" "$work/stderr" ||
        fail "the game did not say that it runs without sound"
    [ "$(wc -l <"$work/stderr")" -le 3 ] ||
        fail "the game printed more than a few lines without a device"

    step "checking recorded runs under Windows"
    local run said
    for run in "$project"/tests/replays/*.replay "$work/elsewhere/windows.replay"; do
        said=$(cd "$work/elsewhere" &&
            wine "$GAME_DIR/tovalinn.exe" --verify "$(windows_path "$run")") ||
            fail "$(basename "$run") does not verify under Windows: $said"
        echo "$said"
    done

    step "sending runs to a board on loopback"
    send_to_board

    step "playing into OpenAL Soft's wave writer"
    # OpenAL Soft reads alsoft.ini beside the program; this one sends all sound into a WAV file.
    printf '[general]\r\ndrivers = wave\r\n[wave]\r\nfile = %s\r\n' "$(windows_path "$wav")" \
        >"$GAME_DIR/alsoft.ini"
    listen
    rm "$GAME_DIR/alsoft.ini"
}

listen() {
    start_wine_game "$work/stderr-wave"
    find_game_window 30 >/dev/null || fail "the game opened no window"
    # The title screen plays the music from the start.
    sleep 3
    close_game || fail "could not close the game window"
    wait_game 60 || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
}

# send_to_board: the Linux build sends a shipped run to a board on loopback; the Windows build
# then sends the same run, which another key sent first, and must say the board's reason and
# exit 1; and sends the run it recorded, which the board counts (exit 0) and lists under its name.
send_to_board() {
    "$HOST/tovalinn-board" --listen 127.0.0.1:0 --data "$work/board" >/dev/null \
        2>"$work/board.log" &
    BOARD_PID=$!
    local url="" said status=0 shipped=$project/tests/replays/win-and-next-level.replay
    for _ in $(seq 200); do
        url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/board.log" | head -n 1 || true)
        [ -n "$url" ] && break
        kill -0 "$BOARD_PID" 2>/dev/null || fail "the board ended at start"
        sleep 0.05
    done
    [ -n "$url" ] || fail "the board never said where it listens"
    mkdir -p "$work/linux-home"
    HOME=$work/linux-home XDG_CONFIG_HOME=$work/linux-home XDG_DATA_HOME=$work/linux-home \
        "$HOST/tovalinn" --submit "$shipped" --board "$url" --name Linux >/dev/null ||
        fail "the Linux build could not send $(basename "$shipped") to the board"

    said=$(cd "$work/elsewhere" && wine "$GAME_DIR/tovalinn.exe" --submit \
        "$(windows_path "$shipped")" --board "$url" --name Windows 2>&1) || status=$?
    echo "$said"
    if [ "$status" != 1 ] || ! grep -q "another key sent this run first" <<<"$said"; then
        fail "a run another key sent first was not refused with the board's reason (exit $status)"
    fi
    said=$(cd "$work/elsewhere" && wine "$GAME_DIR/tovalinn.exe" --submit \
        "$(windows_path "$work/elsewhere/windows.replay")" --board "$url" --name Windows 2>&1) ||
        fail "the board did not count the run recorded under Windows: $said"
    echo "$said"
    curl -s -f --max-time 10 -o "$work/runs.json" "$url/api/runs" ||
        fail "the board's list of runs could not be read"
    grep -q '"name":"Windows"' "$work/runs.json" ||
        fail "the board does not list the run the Windows build sent"
    kill -TERM "$BOARD_PID"
    wait "$BOARD_PID" || fail "the board did not end cleanly"
    BOARD_PID=
}
stop_board() { [ -z "${BOARD_PID:-}" ] || kill -KILL "$BOARD_PID" 2>/dev/null || true; }

wav=$work/sound.wav
export wav
export -f start_wine_game capture_until_different hold_until_different play_without_sound \
    listen wine_checks windows_path send_to_board stop_board
"$project/scripts/with-display.sh" bash -c \
    'set -euo pipefail; trap "stop_game; stop_board" EXIT; wine_checks' || exit 1

[ -s "$wav" ] || fail "no WAV file was written"
# sox's stat reports the length and the loudness of what was written.
stats=$(sox "$wav" -n stat 2>&1) || fail "sox cannot read the WAV file: $stats"
length=$(awk '/^Length \(seconds\)/ { print $3 }' <<<"$stats")
rms=$(awk '/^RMS +amplitude/ { print $3 }' <<<"$stats")
echo "the WAV holds $length s of sound at an RMS amplitude of $rms"
awk -v seconds="$length" -v rms="$rms" 'BEGIN { exit !(seconds >= 1.5 && rms >= 0.01) }' ||
    fail "the music is not in the WAV file"

step "checking the run recorded under Windows with the Linux build"
"$HOST/tovalinn" --verify "$work/elsewhere/windows.replay" ||
    fail "the run recorded under Windows does not verify on Linux"

step "check-zip: passed"
