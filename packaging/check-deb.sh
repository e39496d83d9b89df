#!/usr/bin/env bash
# Proves the Debian package on the Debian system it runs on, which should be a fresh throwaway
# one (it installs and purges packages): builds the package, runs lintian, removes every build
# tool, installs the package with apt alone, starts the installed game from / under Xvfb and
# checks its title screen, validates the desktop entry and the AppStream description, then
# purges the package and checks nothing of it is left. Run as root from the project root, e.g.
#   scripts/test-in-fresh-debian.sh trixie packaging/check-deb.sh
#   packaging/check-deb.sh [--package DEB]
# --package checks DEB instead of building one; it needs the test tools an earlier full run on
# the same system left in /var/tmp/tovalinn-check. Exits 1 on the first failed check.
set -euo pipefail
started=$(date +%s)
project=$PWD
work=/var/tmp/tovalinn-check
TOOLS=$work/tools
app_id=io.github.tovalinn.Tovalinn
export DEBIAN_FRONTEND=noninteractive
apt_install() { apt-get install -y -qq --no-install-recommends "$@" >/dev/null; }

step() { echo "== $* ($(($(date +%s) - started)) s)"; }
fail() {
    echo "FAIL: $*"
    echo "check-deb: FAILED after $(($(date +%s) - started)) s"
    exit 1
}

[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh needs root" >&2; exit 2; }
package=
if [ "${1:-}" = "--package" ]; then
    package=$(realpath "$2")
    [ -x "$TOOLS/capture_window" ] || { echo "no test tools in $TOOLS: run a full check first" >&2; exit 2; }
else
    step "installing the build dependencies"
    before_build=$(mktemp)
    apt-mark showmanual | sort >"$before_build"
    scripts/install-deps.sh --play
    apt_install dpkg-dev lintian file

    step "building the package"
    rm -rf "$work"
    mkdir -p "$work/deb" "$TOOLS"
    built=$(packaging/build-deb.sh "$work/build" | tail -n 1)
    cp "$built" "$work/deb/"
    package=$work/deb/$(basename "$built")

    step "lintian"
    lintian --version
    lintian_status=0
    lintian --fail-on error --display-level '>=pedantic' --tag-display-limit 0 \
        "$package" >"$work/lintian.log" 2>&1 || lintian_status=$?
    grep -v 'running with root privileges' "$work/lintian.log" || true
    [ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

    # The window tools link SFML and X11 only, which the package pulls in anyway.
    step "building the test tools"
    for tool in capture_window compare_pictures close_window; do
        g++ -std=c++20 -O1 -Isrc "tests/process/$tool.cpp" -o "$TOOLS/$tool" \
            -lsfml-graphics -lsfml-window -lsfml-system -lX11
    done

    step "removing the build tools"
    # Everything installed since the bare system, and what it pulled, goes again.
    apt-mark showmanual | sort | comm -13 "$before_build" - | xargs -r apt-mark auto >/dev/null
    build_tools=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" &&
        $2 ~ /-dev$|^(cmake|ninja-build|g\+\+|gcc|cpp|dpkg-dev|lintian|file)(-[0-9]+)?$/ { print $2 }')
    apt-get purge -y -qq $build_tools >/dev/null
    apt-get autoremove --purge -y -qq >/dev/null
    hash -r # forget where this shell last found g++
    for tool in cmake ninja g++ gcc c++ cc dpkg-shlibdeps lintian; do
        if command -v "$tool"; then
            dpkg -S "$(command -v "$tool")" || true
            fail "$tool is still installed"
        fi
    done
fi
echo "package: $package"

# What exists of the package's paths before it is installed, to compare after the purge.
paths=$work/paths
dpkg-deb -c "$package" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$paths"
existing() {
    local path
    while read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
    done <"$paths"
}
existing >"$work/before"

step "installing the package with apt"
apt-get update -qq
apt-get install -y -qq "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt could not install the package"; }
for file in /usr/bin/tovalinn /usr/share/tovalinn/files/titlescreen.png \
    /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/doc/tovalinn/copyright /usr/share/doc/tovalinn/changelog.gz; do
    [ -e "$file" ] || fail "$file is not installed"
done
# Before any test tool can bring a library along: everything the program links came with it.
if ldd /usr/bin/tovalinn | grep 'not found'; then
    fail "the installed program misses libraries its package does not pull in"
fi

step "starting the installed game from / under Xvfb"
apt_install xvfb xauth
# shellcheck source=../tests/process/game_process.sh
source tests/process/game_process.sh
export ALSOFT_DRIVERS=null
run_game() {
    trap stop_game EXIT
    start_game tovalinn / "$work/stderr"
    window=$(find_game_window) || fail "the installed game opened no window"
    "$TOOLS/capture_window" "$window" "$work/title.png" || fail "the title screen stayed blank"
    # The title text is on the left; right of it the window shows the title picture itself.
    "$TOOLS/compare_pictures" --from-x 420 "$work/title.png" "$project/files/titlescreen.png" ||
        fail "the title screen does not show the title picture"
    close_game || fail "could not close the game window"
    wait_game 15 || fail "the game did not end with exit code 0 (exit: $GAME_EXIT)"
    if grep -E 'cannot find its files|Failed to' "$work/stderr"; then
        fail "the installed game did not find all of its files"
    fi
}
export -f run_game start_game find_game_window close_game wait_game stop_game fail
export TOOLS work project started
scripts/with-display.sh bash -c 'set -euo pipefail; run_game' || exit 1
echo "the title screen showed, and the game ended with exit code 0"

step "validating the desktop entry and the AppStream description"
apt_install desktop-file-utils appstream
desktop-file-validate /usr/share/applications/$app_id.desktop ||
    fail "desktop-file-validate rejects $app_id.desktop"
# Tolerated, as in tests/process/install_check.sh: <developer> unknown to AppStream before 1.0,
# and the missing web page that AppStream 1.0 asks for.
known_remarks='unknown-tag developer$|url-homepage-missing$'
appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml >"$work/appstream.log" 2>&1 || true
if grep -E '^[EWI]: ' "$work/appstream.log" | grep -v -E "$known_remarks"; then
    cat "$work/appstream.log"
    fail "appstreamcli has remarks on the installed description"
fi

step "purging the package"
apt-get purge -y -qq tovalinn >/dev/null
! dpkg-query -W -f='${Status}\n' tovalinn 2>/dev/null | grep -q installed ||
    fail "tovalinn is still installed"
# A path of the package that is there now but was not before, and that no other package
# owns, was left behind.
existing >"$work/after"
leftovers=()
while read -r path; do
    dpkg-query -S "$path" >/dev/null 2>&1 || leftovers+=("$path")
done < <(comm -13 "$work/before" "$work/after")
if [ ${#leftovers[@]} -gt 0 ]; then
    printf '  left: %s\n' "${leftovers[@]}"
    fail "the purge left files of the package behind"
fi
for path in /usr/bin/tovalinn /usr/games/tovalinn /usr/share/tovalinn /usr/share/doc/tovalinn; do
    [ ! -e "$path" ] || fail "$path is left after the purge"
done

echo "check-deb: passed in $(($(date +%s) - started)) s"
