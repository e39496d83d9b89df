#!/usr/bin/env bash
# Checks that debian/copyright names every file of the source, and that each of its patterns
# still names at least one file. Run from anywhere in the project:
#   scripts/check-copyright.sh [SOURCE_TARBALL]
# With a source package's tarball (tovalinn_<version>.tar.xz), its files are checked against
# its own debian/copyright. Without, the tree's files are: the ones git knows (tracked, or new
# and not ignored) but git's own files, which a source package leaves out; outside a git
# checkout, every file of the tree but those of git. Exits 1 and lists what is wrong.
set -euo pipefail
tarball=${1:+$(realpath "$1")}
cd "$(dirname "$0")/.."

copyright=debian/copyright
git_own_files='(^|/)\.git(ignore|attributes|modules)$'
if [ -n "$tarball" ]; then
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    tar -xf "$tarball" -C "$unpacked"
    cd "$unpacked"/*/
    mapfile -t files < <(find . -type f -print | sed 's|^\./||' | sort)
elif command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard | sort -u |
        grep -v -E "$git_own_files")
else
    mapfile -t files < <(find . -path ./.git -prune -o -type f -print | sed 's|^\./||' |
        grep -v -E "$git_own_files" | sort)
fi
# A tracked file deleted in the working tree is not part of the source any more.
present=()
for file in "${files[@]}"; do
    [ -e "$file" ] && present+=("$file")
done

# The patterns of every Files field, the field's continuation lines included.
patterns=()
in_files=false
while IFS= read -r line; do
    if [[ $line =~ ^Files:(.*)$ ]]; then
        in_files=true
        line=${BASH_REMATCH[1]}
    elif [[ $line =~ ^[[:space:]] ]] && $in_files; then
        :
    else
        in_files=false
        continue
    fi
    read -r -a words <<<"$line"
    patterns+=("${words[@]}")
done <"$copyright"

# In the copyright format '*' matches any run of characters, '/' included, and '?' one
# character: just what the right side of [[ == ]] does with an unquoted pattern.
declare -A used=()
missing=()
for file in "${present[@]}"; do
    found=false
    for pattern in "${patterns[@]}"; do
        # shellcheck disable=SC2053 # the pattern is meant to match as a pattern
        if [[ $file == $pattern ]]; then
            found=true
            used[$pattern]=1
        fi
    done
    $found || missing+=("$file")
done

status=0
if [ ${#missing[@]} -gt 0 ]; then
    echo "debian/copyright does not name these files of the source:"
    printf '  %s\n' "${missing[@]}"
    status=1
fi
for pattern in "${patterns[@]}"; do
    if [ -z "${used[$pattern]:-}" ]; then
        echo "debian/copyright names $pattern, which matches no file of the source"
        status=1
    fi
done
[ $status -ne 0 ] || echo "debian/copyright names all ${#present[@]} files of the source"
exit $status
