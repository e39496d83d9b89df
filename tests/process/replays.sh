#!/usr/bin/env bash
# Saving and watching runs with the real game: F9 saves the run so far in the data folder and
# says where; --record saves the whole run at the end, all at once, so a game killed while it
# saves leaves the old file or the new one, whole; --replay plays a run back in the window;
# a file that is no run costs one line and exit status 2.
#
#   replays.sh GAME TOOLS_DIR SAMPLE_RUN
set -uo pipefail

game=$1
TOOLS=$2
sample=$3
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"
project=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "FAIL: $*"
    sed 's/^/    stderr: /' "$work/stderr" 2>/dev/null | head -n 10
    exit 1
}

# run_game ARGS...: starts the game from the project with ARGS, its output in the work folder.
run_game() {
    (cd "$project" && exec "$game" "$@") >"$work/stdout" 2>"$work/stderr" &
    GAME_PID=$!
}


verifies() { "$game" --verify "$1" >/dev/null 2>&1; }

# F9: the run so far, in the data folder, named by the date; the game goes on.
run_game
window=$(find_game_window) || fail "the game opened no window"
focus_game "$window" || fail "could not focus the game window"
xdotool key F9
wait_for_line "^Saved the run (.*) in $XDG_DATA_HOME/tovalinn/replays/" "$work/stdout" ||
    fail "F9 said nothing on standard output"
saved=$(sed -n 's/^Saved the run (.*) in //p' "$work/stdout" | head -n 1)
verifies "$saved" || fail "the run F9 saved does not verify: $("$game" --verify "$saved" 2>&1)"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after F9"
close_game
wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"

# --record over an old recording, killed while it saves: the file is always one whole
# recording, the old or the new. strace kills the game on the first write into the recording's
# own path (where a save that is not atomic would cut it short) and on the rename of the
# temporary file beside it onto it.
target=$work/run.replay
cp "$sample" "$target"
for kill_at in write,writev,pwrite64,pwritev rename,renameat,renameat2; do
    (cd "$project" && exec strace -f -qq -o /dev/null -P "$target" -P "$target.tmp" \
        -e trace="$kill_at" -e inject="$kill_at":signal=KILL "$game" --record "$target") \
        >"$work/stdout" 2>"$work/stderr" &
    GAME_PID=$!
    find_game_window >/dev/null || fail "the game opened no window"
    close_game
    wait_game "$PATIENCE"
    verifies "$target" || fail "killed at its first ${kill_at%%,*} while saving, the recording is broken"
done
# The save ends in a rename onto the recording, and the game was killed there.
[ "$GAME_EXIT" != 0 ] || fail "the game saved without renaming a file onto the recording"
# Left alone, it replaces the old one.
run_game --record "$target"
find_game_window >/dev/null || fail "the game opened no window"
close_game
wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
grep -q "^Saved the run (.*) in $target\$" "$work/stdout" || fail "--record did not say where"
verifies "$target" || fail "the recording does not verify"
cmp -s "$sample" "$target" && fail "--record left the old recording in place"

# A file named from elsewhere lands there, although the game moves into the folder beside it
# that holds its files.
mkdir -p "$work/elsewhere" "$work/beside"
cp "$game" "$work/beside/tovalinn"
ln -s "$project/files" "$work/beside/files"
(cd "$work/elsewhere" && exec "$work/beside/tovalinn" --record relative.replay) \
    >"$work/stdout" 2>"$work/stderr" &
GAME_PID=$!
find_game_window >/dev/null || fail "the game opened no window"
close_game
wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
verifies "$work/elsewhere/relative.replay" ||
    fail "--record with a relative name did not save where the game was started"

# --replay: the run plays in the window; the keyboard is not asked.
run_game --replay "$sample"
window=$(find_game_window) || fail "--replay opened no window"
"$TOOLS/capture_window" "$window" "$work/first.png" >/dev/null || fail "the replay shows nothing"
capture_until_different "$window" "$work/later.png" "$work/first.png" ||
    fail "the replay does not move"
close_game
wait_game "$PATIENCE" || fail "--replay did not end with exit code 0 (exit: $GAME_EXIT)"

# What is no run: one line, status 2, no window.
printf 'Tovalinn replay\n' >"$work/cut.replay"
(cd "$project" && exec "$game" --replay "$work/cut.replay") >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" = 2 ] || fail "--replay of a damaged file: exit $status, not 2"
[ "$(wc -l <"$work/stderr")" = 1 ] || fail "--replay of a damaged file said more than one line"

# A run whose check sum is right but which lacks even its first world's random numbers belongs
# to no run: --replay refuses it as --verify does, in one line and with status 2, before it
# would want a display (without one, going on would end otherwise).
"$TOOLS/no_first_world" "$sample" "$work/bare.replay" || fail "could not write a run without numbers"
for option in --verify --replay; do
    (cd "$project" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout "$PATIENCE" \
        "$game" "$option" "$work/bare.replay") >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ "$status" = 2 ] || fail "$option of a run without its first world: exit $status, not 2"
    [ "$(wc -l <"$work/stderr")" = 1 ] ||
        fail "$option of a run without its first world did not say one line"
    grep -q ": damaged (its random numbers end before its first frame)\$" "$work/stderr" ||
        fail "$option of a run without its first world did not say why"
done

echo "ok: F9 and --record save whole runs, --replay plays one, a damaged one costs one line"
