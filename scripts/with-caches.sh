#!/usr/bin/env bash
# Runs a command whose CMake builds compile through ccache and whose lint remembers the files
# clang-tidy found clean (scripts/tidy.sh), for CI: each leg starts from a clean clone and a
# brand-new root, so without kept caches every run would compile and look at the whole game
# again. Installs ccache when it is missing. The caches are CCACHE_DIR (default ~/.cache/ccache)
# and TOVALINN_TIDY_CACHE (default ~/.cache/tovalinn-tidy); paths inside the checkout count
# relative to it, so a clone anywhere finds them.
#   with-caches.sh COMMAND [ARGUMENT...]
set -euo pipefail
if ! command -v ccache >/dev/null; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends ccache >/dev/null 2>&1 || {
        "${sudo[@]}" apt-get update -qq
        "${sudo[@]}" apt-get install -y -qq --no-install-recommends ccache >/dev/null
    }
fi
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-4G}
export TOVALINN_TIDY_CACHE=${TOVALINN_TIDY_CACHE:-$HOME/.cache/tovalinn-tidy}
ccache --zero-stats >/dev/null
status=0
"$@" || status=$?
echo "ccache: $(ccache --print-stats | awk -F'\t' '$1 ~ /^(direct_cache_hit|preprocessed_cache_hit|cache_miss)$/ {printf "%s %s  ", $1, $2}')"
exit "$status"
