#!/usr/bin/env bash
# Runs clang-tidy over the named source files with BUILD's compile commands, a file to a process
# and as many processes as cores, and fails on any finding.
#   tidy.sh BUILD FILE...
# With TOVALINN_TIDY_CACHE=DIR (CI sets it; see scripts/with-caches.sh), a file that clang-tidy
# found clean before is not looked at again while everything its look depended on is as it was
# then: clang-tidy's version, the checks in .clang-tidy, the file's compile command, and every
# file its compilation read (as the Ninja build recorded them). The project's own files count by
# their content, the system's headers by their path, size and time, which only a new package
# changes. Without the cache, or with a build made by another generator, every file is looked at.
set -euo pipefail
build=$1
shift
project=$PWD
cache=${TOVALINN_TIDY_CACHE:-}
jobs=$(nproc)

run_all() { printf '%s\n' "$@" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null; }

if [ -z "$cache" ] || ! deps=$(ninja -C "$build" -t deps 2>/dev/null) || [ -z "$deps" ]; then
    run_all "$@"
    exit
fi
mkdir -p "$cache"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each source file's object, from its compile command; the command itself, with the project's
# own path taken out, so that a checkout anywhere gives the same key.
awk -F'"' -v project="$project" '
    /^  "command": / {
        command = $0
        while ((at = index(command, project)) > 0)
            command = substr(command, 1, at - 1) "." substr(command, at + length(project))
    }
    /^  "file": / { print $4 "\t" command }' "$build/compile_commands.json" >"$work/commands"
# What each object's compilation read: "OBJECT<TAB>FILE" lines.
awk '/^[^ ].*: #deps/ { object = $1; sub(/:$/, "", object); next }
     /^    / { sub(/^ +/, ""); print object "\t" $0 }' <<<"$deps" >"$work/deps"
# The project's files by content, the others by path, size and time.
cut -f2 "$work/deps" | sort -u >"$work/read"
(cd "$build" && xargs -d '\n' realpath -m <"$work/read") >"$work/read-absolute"
paste "$work/read" "$work/read-absolute" | while IFS=$'\t' read -r name absolute; do
    case $absolute in
        "$project"/*) printf '%s\t%s\n' "$name" "$(sha256sum <"$absolute" | cut -c1-64) ${absolute#"$project"/}" ;;
        *) printf '%s\t%s\n' "$name" "$(stat -c '%n %s %Y' "$absolute" 2>/dev/null || echo "$absolute gone")" ;;
    esac
done >"$work/weights"

common=$( { clang-tidy --version; cat .clang-tidy 2>/dev/null; } | sha256sum | cut -c1-64)
to_look=()
keys=()
for file in "$@"; do
    absolute=$(realpath "$file")
    command=$(awk -F'\t' -v file="$absolute" '$1 == file { print $2; exit }' "$work/commands")
    object=$(sed -n 's/.* -o \([^ ]*\) .*/\1/p' <<<"$command")
    if [ -z "$object" ] ||
        ! awk -F'\t' -v object="$object" '$1 == object { found = 1; exit } END { exit !found }' \
            "$work/deps"; then
        to_look+=("$file")
        keys+=("")
        continue
    fi
    key=$( {
        echo "$common"
        echo "$command"
        awk -F'\t' -v object="$object" 'NR == FNR { if ($1 == object) wanted[$2] = 1; next }
                                        $1 in wanted { print $2 }' "$work/deps" "$work/weights"
    } | sha256sum | cut -c1-64)
    [ -e "$cache/$key" ] && continue
    to_look+=("$file")
    keys+=("$key")
done

echo "clang-tidy: $(($# - ${#to_look[@]})) of $# files unchanged since a clean look"
[ ${#to_look[@]} -eq 0 ] && exit 0
# One process a file, so that a clean file is known by its own exit code.
for i in "${!to_look[@]}"; do printf '%s\t%s\n' "${to_look[$i]}" "${keys[$i]}"; done >"$work/to-look"
export build cache
xargs -P "$jobs" -d '\n' -n 1 bash -c '
    file=${1%%	*} key=${1#*	}
    clang-tidy -p "$build" --quiet "$file" 2>/dev/null || exit 1
    if [ -n "$key" ]; then touch "$cache/$key"; fi' tidy <"$work/to-look"
