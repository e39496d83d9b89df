#!/usr/bin/env bash
# The player's options with the real game, one group of checks per run of this script:
#   bound_keys       a key bound to walking right through the options screen (F1) walks
#                    right and the Right arrow it replaced no longer does, also after the next
#                    start; a key that another action holds changes places with the one it
#                    replaces, so both still work; the game hears no keys while the screen is
#                    up.
#   pause_when_left  with "pause when the window is left" on, giving the focus to another
#                    program's window pauses the game, coming back leaves it paused and Escape
#                    goes on; with it off, the game goes on while the window is left, as it
#                    always did.
#   half_speed       at 50 % a held key walks in at most half as many frames as at full speed
#                    in the same time, the game's clocks run at half speed, and the run plays
#                    back the same.
#
#   french_keyboard  on SFML 2.6 and later, a key bound on a French keyboard is kept by its
#                    place, and walks from there.
#
#   options.sh GAME TOOLS_DIR bound_keys|pause_when_left|half_speed|french_keyboard [SFML_VERSION]
#
# What each frame heard and whether it stood paused is read from the game's own recording of
# the run (--record), played back by replay_frames: counted in frames rather than guessed from
# pictures taken at some moment, so a busy machine makes a run slower but never makes it fail.
set -uo pipefail

game=$1
TOOLS=$2
what=$3
sfml_version=${4:-}
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"
trap 'stop_game; stop_elsewhere; rm -rf "$work"' EXIT
project=$(cd "$(dirname "$0")/../.." && pwd)
settings=$XDG_CONFIG_HOME/tovalinn/settings.txt

fail() {
    echo "FAIL: $*"
    sed 's/^/    stderr: /' "$work/stderr" 2>/dev/null | head -n 10
    exit 1
}

# open_game ARGUMENTS...: starts the game from the project folder, gives its window (in
# `window`) the focus and waits for the title picture, kept as title.png.
open_game() {
    (cd "$project" && exec "$game" "$@") >"$work/stdout" 2>"$work/stderr" &
    GAME_PID=$!
    window=$(find_game_window) || fail "the game opened no window"
    focus_game "$window" || fail "could not focus the game window"
    "$TOOLS/capture_window" --timeout "$PATIENCE" "$window" "$work/title.png" >/dev/null ||
        fail "the title stayed blank"
}

# play: 1 leaves the title for the first world, kept as world.png.
play() {
    press_until_different 1 "$window" "$work/world.png" "$work/title.png" ||
        fail "1 did not leave the title"
}

# finish RUN: closes the game, which saves the run it recorded in RUN, and checks that the
# recording plays back as the game ran it; its frames, as replay_frames tells them, go to
# RUN.frames.
finish() {
    local verdict
    close_game
    wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
    verdict=$("$game" --verify "$1" 2>&1) ||
        fail "$(basename "$1") does not play back the same: $verdict"
    "$TOOLS/replay_frames" "$1" >"$1.frames" || fail "replay_frames could not read $1"
}

# wait_frames FRAMES: until the game window has shown FRAMES more frames.
wait_frames() {
    "$TOOLS/wait_frames" --timeout "$PATIENCE" "$window" "$1" >/dev/null ||
        fail "the game stopped showing frames"
}

# expect_setting PATTERN: waits for a line of the settings file to match PATTERN (extended,
# whole line). On SFML 2.6 and later letters are kept by their place ("place:L").
expect_setting() {
    local deadline=$((SECONDS + PATIENCE))
    until grep -Eqx "$1" "$settings" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the settings file never said '$1'"
        sleep 0.05
    done
}

# ---- bound_keys

# bind_walk_right KEY: on the title, opens the options screen, binds KEY as Walk right's first
# key on the controls page and closes the screen again. The screen takes each key as an event,
# in order, so they can go all at once. D, which walks right but means nothing to the screen,
# is held a while with the screen up: the game must not hear it.
bind_walk_right() {
    xdotool key F1
    capture_until_different "$window" "$work/screen.png" "$work/title.png" ||
        fail "F1 did not open the options screen"
    hold_for_frames d "$window" 6 || fail "the game stopped showing frames"
    xdotool key Return Down Down Down Return "$1" F1
}

# back_to_title: waits for the options screen to be gone, the title shown as it was.
back_to_title() {
    local deadline=$((SECONDS + PATIENCE))
    until "$TOOLS/capture_window" "$window" "$work/shown.png" >/dev/null &&
        "$TOOLS/compare_pictures" "$work/shown.png" "$work/title.png" >/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "F1 did not close the options screen"
    done
}

# walk KEYS...: holds each key in turn for a few frames.
walk() {
    local key
    for key in "$@"; do
        hold_for_frames "$key" "$window" 6 || fail "the game stopped showing frames"
    done
}

# walked RUN: the ways the run walked in play, in order, each once: "right down up".
walked() {
    awk '
        $2 == "playing" && $4 ~ /^(up|down|left|right)$/ {
            keys = $4
            for (i = 5; i <= NF; i++) keys = keys "+" $i
            print keys
        }' "$1.frames" | uniq | paste -sd ' '
}

# expect_walked RUN KEYS EXPECTED: the keys the run held, one after the other, walked the
# ways EXPECTED says.
expect_walked() {
    local got
    got=$(walked "$1")
    [ "$got" = "$3" ] || fail "$2 walked '$got', not '$3'"
}

check_keys() {
    # Walk right's first key becomes L; Down between the others tells them apart.
    open_game --record "$work/bound.replay"
    bind_walk_right l
    expect_setting "key walk-right (place:)?L (place:)?D"
    back_to_title
    play
    walk l Down Right Up
    finish "$work/bound.replay"
    awk '$2 == "title" && $4 != "nothing" { exit 1 }' "$work/bound.replay.frames" ||
        fail "the game heard keys while the options screen was up"
    expect_walked "$work/bound.replay" "with L bound to walk right, L, Down, Right and Up" \
        "right down up"

    # The next start keeps it.
    open_game --record "$work/kept.replay"
    play
    walk l Down Right Up
    finish "$work/kept.replay"
    expect_walked "$work/kept.replay" "started again, L, Down, Right and Up" "right down up"

    # A (walk left's second key) for walk right: walk left gets the Right arrow in its place.
    rm -f "$settings"
    open_game --record "$work/swapped.replay"
    bind_walk_right a
    expect_setting "key walk-right (place:)?A (place:)?D"
    grep -qx "key walk-left Left Right" "$settings" ||
        fail "binding A to walk right did not give walk left the Right arrow"
    back_to_title
    play
    walk Right Down a Up
    finish "$work/swapped.replay"
    expect_walked "$work/swapped.replay" "with A bound to walk right, Right, Down, A and Up" \
        "left down right up"
}

# ---- pause_when_left

# elsewhere: another program's small window beside the game's, to take the focus; started once.
elsewhere() {
    [ -n "${ELSEWHERE_PID:-}" ] && return 0
    xmessage -geometry +700+500 -title tovalinn-elsewhere "somewhere else" 2>/dev/null &
    ELSEWHERE_PID=$!
    other=$(timeout "$PATIENCE" xdotool search --sync --name '^tovalinn-elsewhere$' | head -n 1)
    [ -n "$other" ] || fail "xmessage opened no window"
}

stop_elsewhere() {
    if [ -n "${ELSEWHERE_PID:-}" ]; then
        kill "$ELSEWHERE_PID" 2>/dev/null
        wait "$ELSEWHERE_PID" 2>/dev/null
    fi
    return 0
}

# not_won: until the character no longer stands on a heart. A cave can put its heart where
# the character starts: that world is won at once, and Escape, like R, then waits for the next
# world, which comes by itself five seconds later. Told from the run F9 saves.
not_won() {
    local run deadline=$((SECONDS + PATIENCE))
    while :; do
        run=$(save_run) || exit 1
        case $("$TOOLS/replay_frames" --won "$run") in
            "not won") return 0 ;;
            won) ;;
            *) fail "replay_frames could not read $run" ;;
        esac
        [ $SECONDS -lt $deadline ] || fail "the character stood on a heart for $PATIENCE s"
        wait_frames 15
    done
}

# away_and_back RUN: into the second world, where crawlers move; with 1 held (which does
# nothing once playing, so the recording shows when the game heard keys), gives the focus to
# the other window and back, then lets go and presses Escape; the run recorded in RUN.
# Pictures of the game while the focus is away (away.png, later.png) and back (back.png).
away_and_back() {
    elsewhere
    open_game --record "$1"
    play
    press_until_different r "$window" "$work/next.png" "$work/world.png" ||
        fail "R did not carve the next world"
    not_won
    xdotool keydown 1
    wait_frames 6
    focus_game "$other" || fail "could not focus the other window"
    # Some frames for the game to see the focus gone, then some more.
    wait_frames 6
    "$TOOLS/capture_window" "$window" "$work/away.png" >/dev/null || fail "the game went blank"
    wait_frames 10
    "$TOOLS/capture_window" "$window" "$work/later.png" >/dev/null || fail "the game went blank"
    focus_game "$window" || fail "could not focus the game window again"
    wait_frames 10
    "$TOOLS/capture_window" "$window" "$work/back.png" >/dev/null || fail "the game went blank"
    xdotool keyup 1
    # R was the last key to start the key clock again, some 30 frames ago: Escape acts at once.
    hold_for_frames Escape "$window" 6 || fail "the game stopped showing frames"
    wait_frames 6
    finish "$1"
}

# paused_when RUN: whether the game stood paused, in the second world, while it heard 1 before
# the focus left, while the focus was away, once it was back, and in the first frame that
# heard Escape after that: "before going, away paused, back paused, escape going".
paused_when() {
    awk '
        function note(name, state) {
            if (!(name in seen)) {
                order[++n] = name
                seen[name] = state
            } else if (index(seen[name], state) == 0) {
                seen[name] = seen[name] "/" state
            }
        }
        $2 != "playing" { next }
        stretch == "" && $4 == "restart" { stretch = "next" }
        stretch == "next" && $4 == "start" { stretch = "before" }
        stretch == "before" && $4 != "start" { stretch = "away" }
        stretch == "away" && $4 == "start" { stretch = "back" }
        stretch == "back" && $4 != "start" { stretch = "after" }
        stretch == "before" || stretch == "away" || stretch == "back" { note(stretch, $3) }
        stretch == "after" && $4 == "pause" && !("escape" in seen) { note("escape", $3) }
        END {
            for (i = 1; i <= n; i++) printf "%s%s %s", (i > 1 ? ", " : ""), order[i], seen[order[i]]
            print ""
        }' "$1.frames"
}

check_focus() {
    mkdir -p "$(dirname "$settings")"
    printf 'version 2\npause-on-focus-loss yes\n' >"$settings"
    away_and_back "$work/left.replay"
    local got wanted="before going, away paused, back paused, escape going"
    got=$(paused_when "$work/left.replay")
    [ "$got" = "$wanted" ] || fail "with pause on leaving the window: $got; wanted $wanted"
    # Nothing moves in the picture while the game waits.
    "$TOOLS/compare_pictures" "$work/later.png" "$work/away.png" >/dev/null ||
        fail "the picture changed while the focus was away"
    "$TOOLS/compare_pictures" "$work/back.png" "$work/away.png" >/dev/null ||
        fail "the picture changed when the focus came back"

    # Off, as the game always was: it goes on, hearing nothing while the focus is away.
    rm -f "$settings"
    away_and_back "$work/stayed.replay"
    wanted="before going, away going, back going"
    got=$(paused_when "$work/stayed.replay")
    [ "${got%, escape*}" = "$wanted" ] ||
        fail "without pause on leaving the window: $got; wanted $wanted"
}

# ---- half_speed

check_speed() {
    mkdir -p "$(dirname "$settings")"
    printf 'version 2\ngame-speed 50\n' >"$settings"
    open_game --record "$work/half.replay"
    play
    local held_from held_to
    held_from=$(date +%s%N)
    hold_for_frames Right "$window" 24 || fail "the game stopped showing frames"
    held_to=$(date +%s%N)
    # Each frame the same rules as at full speed: the run plays back the same.
    finish "$work/half.replay"

    # The frames that heard Right began while it was held, give or take one for the key going
    # down and up. At half speed a frame takes at least a fifteenth of a second (a few frames'
    # leeway for one begun late), and the game's clock runs at half the wall clock's speed (two
    # frames of its time for leeway).
    local frames span held_us
    read -r frames span < <(awk '
        $2 == "playing" && $4 == "right" { if (!n++) first = $1; last = $1 }
        END { print n + 0, last - first }' "$work/half.replay.frames")
    held_us=$(((held_to - held_from) / 1000))
    [ "$frames" -gt 0 ] || fail "holding Right walked in no frame"
    [ "$frames" -le $((held_us * 15 / 1000000 + 3)) ] ||
        fail "Right held ${held_us} us walked in $frames frames: more than 15 a second"
    [ "$span" -le $((held_us / 2 + 70000)) ] ||
        fail "Right held ${held_us} us: its frames' moments span ${span} us, more than half that"
}

# ---- french_keyboard

# From SFML 2.6 on a key is bound by where it sits: on a French keyboard the key that prints A
# sits where a US keyboard has Q, and the settings file names that place. Before 2.6 there are
# no places to bind by; the check is skipped (exit 77).
check_french_keyboard() {
    case $sfml_version in
        2.[0-5] | 2.[0-5].*) echo "skipped: SFML $sfml_version binds keys by their codes"; exit 77 ;;
    esac
    setxkbmap fr || fail "the display would not take a French keyboard"
    open_game --record "$work/french.replay"
    bind_walk_right a
    expect_setting "key walk-right place:Q place:D"
    back_to_title
    play
    walk a Down Right Up
    finish "$work/french.replay"
    expect_walked "$work/french.replay" "on a French keyboard, with its A bound to walk right" \
        "right down up"
}

case $what in
    bound_keys) check_keys ;;
    french_keyboard) check_french_keyboard ;;
    pause_when_left) check_focus ;;
    half_speed) check_speed ;;
    *) fail "no such group of checks: $what" ;;
esac
echo "ok: options ($what)"
