#!/usr/bin/env bash
# Proves that the suite leaves the home folder of whoever runs it as it found it: every test
# gives the game (and whatever it loads) homes of its own in the build tree.
#
#   real_home.sh note LIST    before the suite: writes down what the home holds
#   real_home.sh check LIST   after it: fails, naming them, when there are new entries
#
# It looks at the home's own entries and at those of its configuration, data, cache and state
# folders (wherever the environment puts them), and anywhere in those folders for anything named
# after the game. Deeper in other programs' folders it does not look: the user's other programs
# (a desktop's graphics driver cache, the sound server's links) add to them at any time.
set -uo pipefail

if [ $# -ne 2 ] || { [ "$1" != note ] && [ "$1" != check ]; }; then
    echo "usage: real_home.sh note|check LIST" >&2
    exit 2
fi
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
    echo "ok: no home folder to keep untouched"
    exit 0
fi

entries() {
    local folder
    find "$HOME" -mindepth 1 -maxdepth 1 2>/dev/null
    for folder in "${XDG_CONFIG_HOME:-$HOME/.config}" "${XDG_DATA_HOME:-$HOME/.local/share}" \
        "${XDG_CACHE_HOME:-$HOME/.cache}" "${XDG_STATE_HOME:-$HOME/.local/state}"; do
        [ -d "$folder" ] || continue
        find "$folder" -mindepth 1 -maxdepth 1 2>/dev/null
        find "$folder" -mindepth 2 -iname '*tovalinn*' 2>/dev/null
    done
}

if [ "$1" = note ]; then
    entries | LC_ALL=C sort -u >"$2"
    echo "ok: noted $(wc -l <"$2") entries of $HOME"
    exit 0
fi
[ -f "$2" ] || { echo "FAIL: nothing was noted before the suite in $2"; exit 1; }
new=$(entries | LC_ALL=C sort -u | LC_ALL=C comm -13 "$2" -)
if [ -n "$new" ]; then
    echo "FAIL: the suite left new entries in $HOME:"
    sed 's/^/    /' <<<"$new" | head -n 20
    exit 1
fi
echo "ok: nothing new in $HOME"
