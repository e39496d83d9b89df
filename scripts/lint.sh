#!/usr/bin/env bash
# Lints the sources and fails on any finding: the include graph, the translators' template,
# clang-format, shellcheck
# and clang-tidy. Needs a configured build folder for its compile_commands.json.
#   lint.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "lint: configure $build first" >&2; exit 2; }
found=0

# Each folder includes only its own files and the floors below it, no circle closes, and the
# rules library includes nothing of SFML's window, graphics or audio.
scripts/check-includes.sh || found=1

# The translators' template holds what the source marks for translation, as it is now.
scripts/update-pot.sh --check || found=1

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
    tests/rules_alone -name '*.cpp' | sort)
scripts/tidy.sh "$build" "${linted[@]}" || found=1

[ "$found" -eq 0 ] && echo "lint: clean"
exit "$found"
