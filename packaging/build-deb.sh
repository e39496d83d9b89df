#!/usr/bin/env bash
# Builds Tovalinn's Debian source package and binary packages from the sources, the way Debian
# builds them: a clean copy of the tree is made into tovalinn-<version>/, then
# `dpkg-buildpackage -S` writes the source package and `dpkg-buildpackage -b` the binary ones
# from it. Needs dpkg-dev and the build-dependencies: as root,
#   apt-get install build-essential dpkg-dev && apt-get build-dep ./
#   packaging/build-deb.sh [--source-only] [OUT_DIR]     OUT_DIR defaults to build-deb
# OUT_DIR receives the .dsc, the .tar.xz, the .debs, the .changes and the build logs
# (build.log is the binary build's, for blhc). Prints the path of the game's .deb last; with
# --source-only it makes only the source package and prints the .dsc's path.
set -euo pipefail
source_only=false
if [ "${1:-}" = --source-only ]; then
    source_only=true
    shift
fi
out=$(realpath -m "${1:-build-deb}")
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
rm -rf "$out"
mkdir -p "$out"
source_tree=$out/tovalinn-$version

# The source is what git knows of the tree (tracked files and new ones it does not ignore);
# outside a git checkout, the whole tree but git's own files and build folders.
mkdir -p "$source_tree"
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf - | tar -xf - -C "$source_tree"
else
    tar --exclude=./.git --exclude='./build*' --exclude=./out -cf - . | tar -xf - -C "$source_tree"
fi

cd "$source_tree"
dpkg-buildpackage -us -uc -S >"$out/source.log" 2>&1 || { cat "$out/source.log"; exit 1; }
if [ "$source_only" = true ]; then
    ls "$out/tovalinn_$version.dsc"
    exit 0
fi
dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1 || { tail -n 60 "$out/build.log"; exit 1; }
ls "$out/tovalinn_${version}_$(dpkg --print-architecture).deb"
