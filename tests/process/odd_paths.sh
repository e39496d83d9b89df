#!/usr/bin/env bash
# Odd paths handed to the real game or found by it: a folder, a link to nothing or to itself, a
# pipe, a device, a file of gigabytes, a folder that may not be written. --verify, --replay and
# --record say why in one line and end with status 2 at once, without a display; the settings
# and F9 say one line each and the game plays on. A run through a pipe that pauses is waited
# for. --verify started far from the game's files reads none of them.
#
#   odd_paths.sh GAME TOOLS_DIR SAMPLE_RUN
set -uo pipefail

game=$1
TOOLS=$2
sample=$3
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"

fail() {
    echo "FAIL: $*"
    sed 's/^/    stderr: /' "$work/stderr" 2>/dev/null | head -n 10
    exit 1
}

mkdir "$work/folder"
ln -s "$work/nowhere" "$work/dangling"
ln -s "$work/loop-2" "$work/loop"
ln -s "$work/loop" "$work/loop-2"
mkfifo "$work/pipe"
printf 'Tovalinn replay\n' >"$work/huge"
truncate -s 3G "$work/huge"

# without_display ARGS...: the game with ARGS and no display at all, its status in `status`.
without_display() {
    env -u DISPLAY -u WAYLAND_DISPLAY timeout "$PATIENCE" "$game" "$@" \
        >"$work/stdout" 2>"$work/stderr"
    status=$?
}

# one_line_and_two WHAT: the last run ended with 2, said one line and printed nothing else.
one_line_and_two() {
    [ "$status" = 2 ] || fail "$1: exit $status, not 2"
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "$1: not one line on standard error"
    [ -s "$work/stdout" ] && fail "$1: printed on standard output"
    return 0
}

for odd in folder dangling loop pipe huge /dev/zero; do
    path=$odd
    [ "${odd#/}" = "$odd" ] && path=$work/$odd
    for option in --verify --replay; do
        without_display "$option" "$path"
        one_line_and_two "$option $odd"
    done
done
for odd in folder dangling loop pipe /dev/null; do
    path=$odd
    [ "${odd#/}" = "$odd" ] && path=$work/$odd
    without_display --record "$path"
    one_line_and_two "--record $odd"
    grep -q "^tovalinn: cannot record the run in $path: " "$work/stderr" ||
        fail "--record $odd did not say why"
done

# --record into a folder the player may read but not write, or into one not made yet inside it:
# refused at once, not after the whole run has been played and cannot be saved. Whoever may
# write anywhere (root) is not kept out by a folder's permissions, so root tries it as nobody.
mkdir "$work/read-only"
chmod 555 "$work/read-only"
as_player=()
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$work"  # for nobody to reach the folder
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if "${as_player[@]}" "$game" --version >/dev/null 2>&1; then
    for target in "$work/read-only/run.replay" "$work/read-only/new/run.replay"; do
        env -u DISPLAY -u WAYLAND_DISPLAY timeout "$PATIENCE" "${as_player[@]}" \
            "$game" --record "$target" >"$work/stdout" 2>"$work/stderr"
        status=$?
        one_line_and_two "--record into $target"
        grep -q "^tovalinn: cannot record the run in $target: cannot be written (" "$work/stderr" ||
            fail "--record into a folder it may not write did not say so"
    done
else
    echo "skipped: --record into a folder it may not write (cannot run the game as nobody)"
fi

# A run through a pipe that pauses, before its first bytes and again in the middle, is read
# whole: a pipe is given up on only after ten seconds of silence. The pipe is held open for
# writing here (and not handed to the game) before the game opens it, so the game finds it
# silent rather than at its end.
mkfifo "$work/slow"
half=$(($(wc -c <"$sample") / 2))
# game_holds FILE: waits, PATIENCE at most, until the game has FILE open.
game_holds() {
    local deadline=$((SECONDS + PATIENCE)) fd
    while [ $SECONDS -lt $deadline ]; do
        for fd in /proc/"$GAME_PID"/fd/*; do
            [ "$(readlink "$fd" 2>/dev/null)" = "$1" ] && return 0
        done
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
# send_slowly: the sample run into the slow pipe, after a pause and with another in its middle,
# once the game is reading it; then the pipe's end. A game that ended sooner is told by its
# status.
send_slowly() {
    if ! game_holds "$(realpath "$work/slow")"; then
        exec 3>&-
        return
    fi
    sleep 1.5
    head -c "$half" "$sample" >&3
    sleep 1.5
    tail -c "+$((half + 1))" "$sample" >&3
    exec 3>&-
}
exec 3<>"$work/slow"
(exec env -u DISPLAY -u WAYLAND_DISPLAY "$game" --verify "$work/slow") \
    >"$work/stdout" 2>"$work/stderr" 3>&- &
GAME_PID=$!
send_slowly
wait_game "$PATIENCE" || fail "--verify of a pipe that pauses: exit $GAME_EXIT"
grep -q "^$work/slow: the same run: " "$work/stdout" ||
    fail "--verify of a pipe that pauses said: $(cat "$work/stdout")"
exec 3<>"$work/slow"
(cd "$(dirname "$0")/../.." && exec "$game" --windowed --replay "$work/slow") \
    >"$work/stdout" 2>"$work/stderr" 3>&- &
GAME_PID=$!
send_slowly
find_game_window >/dev/null || fail "--replay of a pipe that pauses opened no window"
close_game
wait_game "$PATIENCE" || fail "--replay of a pipe that pauses: exit $GAME_EXIT"

# Far from the game's files, with settings it cannot understand: --verify reads neither.
mkdir -p "$work/alone" "$work/far" "$XDG_CONFIG_HOME/tovalinn"
cp "$game" "$work/alone/tovalinn"
echo "not the game's settings" >"$XDG_CONFIG_HOME/tovalinn/settings.txt"
(cd "$work/far" && exec env -u DISPLAY "$work/alone/tovalinn" --verify "$sample") \
    >"$work/stdout" 2>"$work/stderr"
status=$?
[ "$status" = 0 ] || fail "--verify from far away: exit $status"
[ "$(wc -l <"$work/stdout")" = 1 ] || fail "--verify from far away did not say one line"
grep -q "^$sample: the same run: " "$work/stdout" || fail "--verify from far away said: $(cat "$work/stdout")"
[ -s "$work/stderr" ] && fail "--verify from far away said more: $(cat "$work/stderr")"

# The settings file a pipe, the replays folder a loop of links: the game starts and plays, one
# line for each, and F9 saves once the folder is mended.
rm "$XDG_CONFIG_HOME/tovalinn/settings.txt"
mkfifo "$XDG_CONFIG_HOME/tovalinn/settings.txt"
mkdir -p "$XDG_DATA_HOME/tovalinn"
ln -s "$XDG_DATA_HOME/tovalinn/replays-2" "$XDG_DATA_HOME/tovalinn/replays"
ln -s "$XDG_DATA_HOME/tovalinn/replays" "$XDG_DATA_HOME/tovalinn/replays-2"
(cd "$(dirname "$0")/../.." && exec "$game" --windowed) >"$work/stdout" 2>"$work/stderr" &
GAME_PID=$!
window=$(find_game_window) || fail "with its settings file a pipe, the game opened no window"
focus_game "$window" || fail "could not focus the game window"
grep -q "settings file" "$work/stderr" || fail "a settings file that is a pipe went unmentioned"
xdotool key F9
wait_for_line "^tovalinn: could not save the run in " "$work/stderr" ||
    fail "F9 into a loop of links did not say so"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at F9 into a loop of links"
[ "$(grep -c -i '^tovalinn' "$work/stderr")" = 2 ] || fail "more than one line each"
rm "$XDG_DATA_HOME/tovalinn/replays" "$XDG_DATA_HOME/tovalinn/replays-2"
xdotool key F9
wait_for_line "^Saved the run (.*) in $XDG_DATA_HOME/tovalinn/replays/" "$work/stdout" ||
    fail "F9 did not save once the folder was mended"
close_game
wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
saved=$(sed -n 's/^Saved the run (.*) in //p' "$work/stdout" | head -n 1)
"$game" --verify "$saved" >/dev/null 2>&1 || fail "the run F9 saved does not verify"

# --record into a folder that is gone by the time the window closes, a loop of links in its
# place: one line says so, and the run is saved where F9 saves instead of being lost.
mkdir "$work/gone"
(cd "$(dirname "$0")/../.." && exec "$game" --windowed --record "$work/gone/run.replay") \
    >"$work/stdout" 2>"$work/stderr" &
GAME_PID=$!
find_game_window >/dev/null || fail "--record opened no window"
rmdir "$work/gone"
ln -s "$work/gone" "$work/gone"
close_game
wait_game "$PATIENCE" || fail "--record into a lost folder: exit $GAME_EXIT"
grep -q "^tovalinn: could not save the run in $work/gone/run.replay: " "$work/stderr" ||
    fail "--record into a lost folder did not say so"
saved=$(sed -n "s|^Saved the run (.*) in \($XDG_DATA_HOME/tovalinn/replays/.*\)|\1|p" \
    "$work/stdout")
[ -n "$saved" ] || fail "--record into a lost folder did not save the run where F9 saves"
"$game" --verify "$saved" >/dev/null 2>&1 || fail "the run saved in its stead does not verify"

echo "ok: odd paths cost one line each, and the game plays on"
