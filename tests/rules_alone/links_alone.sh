#!/usr/bin/env bash
# Whether a program links none of SFML's window, graphics or audio libraries and no OpenAL:
# only what the rules need.
#   links_alone.sh PROGRAM
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$1 needs: ${needed//$'\n'/ }"
if grep -E 'sfml-(window|graphics|audio)|openal' <<<"$needed"; then
    echo "$1 links a window, graphics or audio library" >&2
    exit 1
fi
