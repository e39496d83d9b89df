#!/usr/bin/env bash
# Lints the sources and fails on any finding: the folders' include graph, clang-format, shellcheck
# and clang-tidy. Needs a configured build folder for its compile_commands.json.
#   lint.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "lint: configure $build first" >&2; exit 2; }
found=0

# Each folder of the game includes only the folders below it:
# main -> actors, ui, audio -> world -> media, and main -> desktop -> platform, media. Sound
# and the asset tools use only media; nothing below main knows the desktop layer. Recorded
# runs' format (replay) knows only the platform: no game, no media library.
allowed_includes() {
    case $1 in
        src/media | src/platform) basename "$1" ;;
        src/world) echo "world media" ;;
        src/actors | src/ui) echo "$(basename "$1") world media" ;;
        src/audio) echo "audio media" ;;
        src/desktop) echo "desktop platform media" ;;
        src/replay) echo "replay platform" ;;
        tools/assetgen | tools) echo "assetgen media" ;;
    esac
}
for folder in src/media src/platform src/replay src/world src/actors src/ui src/audio src/desktop tools \
    tools/assetgen; do
    allowed=$(allowed_includes "$folder")
    while IFS=: read -r file line text; do
        included=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
        if ! grep -qw -- "$included" <<<"$allowed"; then
            echo "$file:$line: $folder may not include $included/ (allowed: $allowed)" >&2
            found=1
        fi
    done < <(grep -Hn '^#include "[a-z_]*/' "$folder"/*.cpp "$folder"/*.h 2>/dev/null || true)
done

# The project's own files, found without git so that a source tarball lints too.
mapfile -t sources < <(find src tools tests bench packaging -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run -Werror "${sources[@]}" || found=1

mapfile -t scripts < <(find . -name '*.sh' -not -path './build*' -not -path './.git/*' | sort)
scripts+=(.ci/run)
shellcheck --external-sources --source-path=SCRIPTDIR --severity=warning "${scripts[@]}" ||
    found=1

# The test files themselves are left to the compiler's warnings and the sanitizers: their
# GoogleTest macros triple clang-tidy's time and it has found nothing in them but style.
mapfile -t linted < <(find src tools packaging bench tests/support tests/process tests/fuzz tests/replays \
    -name '*.cpp' | sort)
printf '%s\n' "${linted[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null || found=1

[ "$found" -eq 0 ] && echo "lint: clean"
exit "$found"
