#!/usr/bin/env bash
# The include graph of the game's folders: every folder stands on a floor, and a file includes
# only files of its own folder or of a floor below its own. No include runs back up, and no
# circle of includes closes, between folders or between the files of one folder. The rules and
# the recordings, which --verify and the records build without a window, a picture or a sound,
# include none of SFML's window, graphics or audio headers.
#   check-includes.sh        (from anywhere; prints each finding, exits 1 on any)
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first. Folders on one floor know nothing of each other.
floor_of() {
    case $1 in
        src/media | src/platform) echo 0 ;;
        src/replay | src/audio | tools/assetgen) echo 1 ;;
        src/world) echo 2 ;;
        src/actors) echo 3 ;;
        src/rules) echo 4 ;;
        src/recordings | src/ui | tools) echo 5 ;;
        src/records | src/board) echo 6 ;;
        src/desktop) echo 7 ;;
        src/main) echo 8 ;;
        *) echo "" ;;
    esac
}

# The files of the rules library: what links without SFML's window, graphics and audio.
rules_library() {
    find src/platform src/replay src/world src/actors src/rules src/recordings \
        -name '*.cpp' -o -name '*.h' | grep -v -e '_drawing\.' -e 'http_client\.' | sort
}

found=0
folders=(src/media src/platform src/replay src/audio src/world src/actors src/rules src/recordings
    src/ui src/records src/board src/desktop src/main tools tools/assetgen)
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

for folder in "${folders[@]}"; do
    own=$(floor_of "$folder")
    while IFS=: read -r file line text; do
        included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
        # The asset tools include their own library as assetgen/...; the game's files as src/...
        root=src
        [ "${included%%/*}" = assetgen ] && root=tools
        target_folder=$root/$(dirname "$included")
        echo "$file $root/$included" >>"$edges"
        [ "$target_folder" = "$folder" ] && continue
        theirs=$(floor_of "$target_folder")
        if [ -z "$theirs" ] || [ "$theirs" -ge "$own" ]; then
            echo "$file:$line: $folder (floor $own) may not include $included (floor ${theirs:-none})" >&2
            found=1
        fi
    done < <(grep -Hn '^#include "[a-z_]*/' "$folder"/*.cpp "$folder"/*.h "$folder"/*.hpp "$folder"/*.c 2>/dev/null || true)
done

# A circle among the files: tsort finds any loop in the graph of who includes whom.
if ! tsort "$edges" >/dev/null 2>"$edges.loops"; then
    echo "include circle:" >&2
    grep -v 'input contains a loop:' "$edges.loops" | sed 's/^tsort: /  /' >&2
    found=1
fi
rm -f "$edges.loops"

while IFS=: read -r file line text; do
    echo "$file:$line: the rules library may not include $text" >&2
    found=1
done < <(rules_library | xargs grep -Hn -E '^#include [<"](SFML/(Graphics|Window|Audio)|AL/|curl/|platform/http_client\.h|media/sfml_compat\.h|world/sheet_drawing\.h)' || true)

[ "$found" -eq 0 ] && echo "includes: no circle, none up a floor, the rules stand alone"
exit "$found"
