#!/usr/bin/env bash
# Runs the game with one of its files spoiled in each of four ways (missing, empty, cut in
# half, random bytes) and expects it to carry on: it opens its window, runs, closes with exit
# code 0 on a close request, names the spoiled file on standard error and keeps standard error
# short (no complaint on every frame).
#
#   badfiles.sh GAME TOOLS_DIR PROJECT_FILES_DIR NAME
set -uo pipefail

game=$1
TOOLS=$2
project_files=$3
name=$4
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"

# Damage that leaves a file still valid of its kind, which neither the game nor the media
# library can tell from a real file, so standard error may stay silent about it:
#  - the first half of an Ogg Vorbis file is a shorter sound that decodes cleanly (the music
#    loops after 25 s instead of 50 s, a cue ends early);
#  - any bytes are readme text (it is read as Latin-1), so half of it or random bytes show as
#    a shorter or garbled readme.
# A missing or empty readme, on the other hand, is something the game can and should name.
may_stay_silent() {
    case "$name:$1" in
        *.ogg:half | readme.txt:half | readme.txt:random) return 0 ;;
        *) return 1 ;;
    esac
}

max_mentions=4  # the media library's own line plus the game's, give or take a retry
max_lines=20

failures=0
fail() {
    echo "FAIL files/$name $damage: $*"
    sed 's/^/    stderr: /' "$work/stderr" | head -n 30
    failures=$((failures + 1))
}

if [ ! -f "$project_files/$name" ]; then
    echo "FAIL: the project has no files/$name to spoil"
    exit 1
fi

for damage in missing empty half random; do
    rm -rf "$work/run"
    mkdir -p "$work/run"
    cp -r "$project_files" "$work/run/files"
    "$TOOLS/damage_file" "$damage" "$work/run/files/$name" || exit 1

    start_game "$game" "$work/run" "$work/stderr"
    if ! window=$(find_game_window); then
        wait_game "$PATIENCE"
        fail "no window appeared (exit: $GAME_EXIT)"
        continue
    fi
    if ! "$TOOLS/wait_frames" "$window" 30 >/dev/null; then  # a second of frames
        fail "the game stopped showing frames"
        stop_game
        continue
    fi
    close_game
    if ! wait_game "$PATIENCE"; then
        fail "did not end with exit code 0 after the close request (exit: $GAME_EXIT)"
        continue
    fi
    mentions=$(grep -c -F "files/$name" "$work/stderr")
    lines=$(wc -l <"$work/stderr")
    if [ "$mentions" -lt 1 ] && ! may_stay_silent "$damage"; then
        fail "standard error never names files/$name"
    elif [ "$mentions" -gt "$max_mentions" ]; then
        fail "standard error names files/$name $mentions times"
    elif [ "$lines" -ge "$max_lines" ]; then
        fail "standard error has $lines lines"
    else
        echo "ok   files/$name $damage ($lines lines on stderr)"
    fi
done
exit $((failures > 0))
