#!/usr/bin/env bash
# Measures what the game costs beyond an empty SFML window of the same size and frame rate:
# runs each for the same wall time, one after the other, and prints
#   - CPU time per frame (user + system seconds / (30 frames per second x wall seconds)),
#   - time from start until the window exists (the game has loaded everything by then),
#   - peak resident memory (GNU time's "Maximum resident set size"),
# with the ratios against the empty window and the goals (CPU per frame at most 1.25 x, time to
# the window at most 1.5 x, peak memory at most 25 MB more).
#
#   bench/compare_with_empty_window.sh [--fullscreen] [SECONDS]
#                                 (default 10 s; run by hand, not by CI)
#
# --fullscreen: both on the whole screen (the game through a settings file of its own, the
# picture enlarged from its canvas).
# Builds build/ (tovalinn, empty_window, close_window) first. Uses the current display or a
# private Xvfb, and the null audio driver unless ALSOFT_DRIVERS says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TOVALINN_COMPARE_DISPLAY:-}" ]; then
    TOVALINN_COMPARE_DISPLAY=1 exec scripts/with-display.sh "$0" "$@"
fi
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
fullscreen=()
if [ "${1:-}" = "--fullscreen" ]; then
    fullscreen=(--fullscreen)
    shift
fi
seconds=${1:-10}
frame_rate=30

cmake --build build --target tovalinn empty_window close_window >/dev/null
close_window=build/tests/process/close_window
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config  # never the player's own settings
if [ ${#fullscreen[@]} -gt 0 ]; then
    mkdir -p "$XDG_CONFIG_HOME/tovalinn"
    printf 'version 1\nfullscreen yes\n' >"$XDG_CONFIG_HOME/tovalinn/settings.txt"
fi

# measure NAME TITLE COMMAND...: runs COMMAND for $seconds of wall time under GNU time, then
# asks its window to close. Leaves NAME.time (GNU time's report) and NAME.startup (seconds
# from start until the window existed).
measure() {
    local name=$1 title=$2
    shift 2
    local start end
    start=$(date +%s%N)
    /usr/bin/time -v -o "$work/$name.time" "$@" >/dev/null 2>"$work/$name.stderr" &
    pid=$!
    "$close_window" --find --timeout 20 "$title" >/dev/null
    end=$(date +%s%N)
    echo "scale=3; ($end - $start) / 1000000000" | bc >"$work/$name.startup"
    while [ $(($(date +%s%N) - start)) -lt $((seconds * 1000000000)) ]; do sleep 0.05; done
    "$close_window" --timeout 2 "$title" >/dev/null
    wait "$pid"
    pid=
}

field() {  # field NAME LABEL: one value from GNU time's report
    sed -n "s/^[[:space:]]*$2: //p" "$work/$1.time"
}
cpu_per_frame_ms() {
    local user sys wall
    user=$(field "$1" "User time (seconds)")
    sys=$(field "$1" "System time (seconds)")
    # "Elapsed (wall clock) time (h:mm:ss or m:ss)": m:ss.ss
    wall=$(field "$1" "Elapsed (wall clock) time (h:mm:ss or m:ss)" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    echo "scale=3; 1000 * ($user + $sys) / ($frame_rate * $wall)" | bc
}

measure empty empty build/bench/empty_window "${fullscreen[@]}"
measure game "Tovalinn by Halvetorp (#Zentaro)" build/tovalinn

empty_cpu=$(cpu_per_frame_ms empty)
game_cpu=$(cpu_per_frame_ms game)
empty_start=$(cat "$work/empty.startup")
game_start=$(cat "$work/game.startup")
empty_rss=$(field empty "Maximum resident set size (kbytes)")
game_rss=$(field game "Maximum resident set size (kbytes)")

verdict() { [ "$(echo "$1" | bc)" = 1 ] && echo "met" || echo "MISSED"; }
printf '%-26s %12s %12s %10s  %s\n' "" "empty window" "game" "ratio" "goal"
printf '%-26s %12s %12s %10s  %s\n' "CPU per frame (ms)" "$empty_cpu" "$game_cpu" \
    "$(echo "scale=2; $game_cpu / $empty_cpu" | bc)" \
    "<= 1.25 x: $(verdict "$game_cpu <= 1.25 * $empty_cpu")"
printf '%-26s %12s %12s %10s  %s\n' "start to window (s)" "$empty_start" "$game_start" \
    "$(echo "scale=2; $game_start / $empty_start" | bc)" \
    "<= 1.5 x: $(verdict "$game_start <= 1.5 * $empty_start")"
printf '%-26s %12s %12s %10s  %s\n' "peak resident memory (MB)" \
    "$(echo "scale=1; $empty_rss / 1024" | bc)" "$(echo "scale=1; $game_rss / 1024" | bc)" \
    "$(echo "scale=2; $game_rss / $empty_rss" | bc)" \
    "<= +25 MB: $(verdict "$game_rss <= $empty_rss + 25 * 1024")"
