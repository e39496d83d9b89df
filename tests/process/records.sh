#!/usr/bin/env bash
# A life's best kept as a record, with the real game: walks to a coin, a leg at a time as
# next_step plans each from the run saved so far (F9), then ends the life one of two ways:
#   died           (the default) carves a world with crawlers (R) and stands still until one
#                  ends the life; the game says it kept a new record while it goes on.
#   window_closed  closes the window in the first world, where no crawler can end the life:
#                  the life going on when the window closes counts as ended, and the game says
#                  it kept a new record as it ends.
# Either way, once the game is closed, --records lists the record and the record's own file
# verifies with its value.
#
#   records.sh GAME TOOLS_DIR [died|window_closed]
set -uo pipefail

game=$1
TOOLS=$2
ending=${3:-died}
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"
project=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "FAIL: $*"
    sed 's/^/    stdout: /' "$work/stdout" 2>/dev/null | head -n 10
    sed 's/^/    stderr: /' "$work/stderr" 2>/dev/null | head -n 10
    exit 1
}

# In known caves: the first world, the only one without crawlers, must not be won at once.
(cd "$project" && exec_in_known_caves "$game") >"$work/stdout" 2>"$work/stderr" &
GAME_PID=$!
window=$(find_game_window) || fail "the game opened no window"
focus_game "$window" || fail "could not focus the game window"
"$TOOLS/capture_window" --timeout "$PATIENCE" "$window" "$work/title.png" >/dev/null ||
    fail "the title stayed blank"

press_until_different 1 "$window" "$work/world.png" "$work/title.png" ||
    fail "1 did not leave the title"

# Leg by leg to a coin, then into a world whose crawlers come, each step planned from the run as
# it really went. A leg is a few tiles, a world a few seconds: forty steps are plenty.
for _ in $(seq 1 40); do
    run=$(save_run) || exit 1
    step=$("$TOOLS/next_step" "$run") || fail "no next step from $run"
    case $step in
        walk\ *)
            read -r _ key frames <<<"$step"
            hold_for_frames "$key" "$window" "$frames" || fail "the game stopped"
            ;;
        wait\ *)
            # The coin held, R for a world with crawlers, once the key clock allows it.
            [ -f "$work/next.png" ] || [ "$ending" = window_closed ] && break
            "$TOOLS/wait_frames" --timeout "$PATIENCE" "$window" 20 >/dev/null ||
                fail "the game stopped"
            "$TOOLS/capture_window" "$window" "$work/walked.png" >/dev/null ||
                fail "the game went blank"
            press_until_different r "$window" "$work/next.png" "$work/walked.png" ||
                fail "R did not carve the next world"
            ;;
        restart)
            [ "$ending" = window_closed ] && break
            "$TOOLS/capture_window" "$window" "$work/walked.png" >/dev/null ||
                fail "the game went blank"
            press_until_different r "$window" "$work/next.png" "$work/walked.png" ||
                fail "R did not carve the next world"
            ;;
    esac
done
if [ "$ending" = window_closed ]; then
    # No crawler in the first world: nothing but the window's closing ends this life.
    [ "$step" = restart ] || fail "a crawler could still end the life: $step"
    ! grep -q '^New record' "$work/stdout" || fail "a record was kept before any life ended"
    close_game
    wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
    grep -q '^New record: most coins at once [1-9]' "$work/stdout" ||
        fail "the life going on when the window closed kept no record"
else
    [ -f "$work/next.png" ] && [ "${step%% *}" = wait ] ||
        fail "never stood in the crawlers' way: $step"
    read -r _ frames <<<"$step"
    "$TOOLS/wait_frames" --timeout $((PATIENCE + frames / 10)) "$window" $((frames + 30)) \
        >/dev/null || fail "the game stopped"
    wait_for_line '^New record: most coins at once [1-9]' "$work/stdout" ||
        fail "the life that died holding coins kept no record"
    close_game
    wait_game "$PATIENCE" || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
fi

listed=$("$game" --records 2>"$work/records-stderr") || fail "--records failed"
echo "$listed"
[ ! -s "$work/records-stderr" ] || fail "--records complained: $(cat "$work/records-stderr")"
line=$(grep '^Most coins at once: [1-9]' <<<"$listed") || fail "--records does not list the coins"
value=$(sed 's/^Most coins at once: \([0-9]*\),.*/\1/' <<<"$line")
file=${line##*, }
said=$("$game" --verify "$file") || fail "the record's file does not verify: $said"
grep -q "record most coins at once: $value\$" <<<"$said" ||
    fail "--verify does not name the record's value $value: $said"
echo "ok: a life's coins kept as a record that verifies ($value)"
