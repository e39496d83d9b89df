#!/usr/bin/env bash
# Proves the Debian packages on the Debian system it runs on, which should be a fresh throwaway
# one (it installs and purges packages): checks that debian/copyright names every file of the
# source, installs build-essential and what `apt-get build-dep ./` names and nothing else,
# builds the source and binary packages, runs lintian (errors, warnings, info and pedantic
# tags, experimental ones too) and blhc on the build log, removes every build tool, installs the
# two packages (the game, tovalinn, and its board, tovalinn-board) with apt alone, runs the
# autopkgtest tests of debian/tests against them, then purges them and checks that nothing of
# either is left. Run as root from the project root, e.g.
#   scripts/test-in-fresh-debian.sh trixie packaging/check-deb.sh
# Exits 1 on the first failed check.
set -euo pipefail
started=$(date +%s)
project=$PWD
work=/var/tmp/tovalinn-check
export DEBIAN_FRONTEND=noninteractive
apt_install() { apt-get install -y -qq --no-install-recommends "$@" >/dev/null; }

step() { echo "== $* ($(($(date +%s) - started)) s)"; }
fail() {
    echo "FAIL: $*"
    echo "check-deb: FAILED after $(($(date +%s) - started)) s"
    exit 1
}

[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh needs root" >&2; exit 2; }
rm -rf "$work"
mkdir -p "$work"

step "checking that debian/copyright names every file of the source"
scripts/check-copyright.sh || fail "debian/copyright misses files of the source"

step "installing build-essential and the build-dependencies"
before_build=$(mktemp)
apt-mark showmanual | sort >"$before_build"
apt-get update -qq
apt_install build-essential dpkg-dev
apt-get build-dep -y -qq ./ >/dev/null

step "building the source and binary packages"
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
packaging/build-deb.sh "$work/deb" >"$work/build-deb.out" 2>&1 || {
    tail -n 40 "$work/build-deb.out"
    fail "the packages did not build"
}
package=$(tail -n 1 "$work/build-deb.out")
board_package=$work/deb/tovalinn-board_${version}_$arch.deb
ls "$work/deb"
[ -f "$board_package" ] || fail "no $(basename "$board_package") was built"
scripts/check-copyright.sh "$work/deb/tovalinn_$version.tar.xz" ||
    fail "debian/copyright misses files of the source package"

step "lintian"
apt_install lintian
lintian --version
lintian -EviIL +pedantic --tag-display-limit 0 \
    "$work/deb/tovalinn_${version}_source.changes" "$work/deb/tovalinn_${version}_$arch.changes" \
    >"$work/lintian.log" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian.log" | grep -E '^[A-Z]: ' || true
# Every tag, of whatever level, is a fault unless debian/*lintian-overrides gives it a reason.
# The one source serves three releases, so an override that this release's lintian has no use
# for (its tag is newer, or what it excuses does not arise here) is no fault. A tag that only
# one release's lintian knows cannot be overridden, since the others call an override of a tag
# they do not know an error; these are let through here instead:
#  - package-supports-alternative-init-but-no-init.d-script: the lintian of Debian 12 still asks
#    a systemd service for an init.d script; the board's service runs as a dynamic user in
#    systemd's sandbox, which has no init.d equivalent, and later lintian dropped the tag;
#  - redundant-priority-optional-field: without the field the lintian of Debian 12 and 13 warns;
#  - redundant-rules-requires-root-no-field: without it Debian 12 builds the package as root;
#  - appstream-metadata-validation-failed: AppStream 1.0 asks for the game's web page, and the
#    game has none yet (url-homepage-missing; any other remark fails debian/tests/desktop-integration).
let_through=': (unused-override|package-supports-alternative-init-but-no-init.d-script|redundant-priority-optional-field|redundant-rules-requires-root-no-field|appstream-metadata-validation-failed) '
if grep -E '^[EWIPX]: ' "$work/lintian.log" | grep -v -E "$let_through"; then
    fail "lintian has tags that are neither fixed nor overridden"
fi

step "blhc: every hardening flag reaches every compile and link"
apt_install blhc
blhc "$work/deb/build.log" || fail "blhc finds compiles or links without the hardening flags"
echo "blhc: no remarks"

step "removing the build tools"
# Everything installed since the bare system, and what it pulled, goes again.
apt-mark showmanual | sort | comm -13 "$before_build" - | xargs -r apt-mark auto >/dev/null
build_tools=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" &&
    $2 ~ /-dev$|^(cmake|ninja-build|g\+\+|gcc|cpp|dpkg-dev|build-essential|debhelper|lintian|blhc)(-[0-9]+)?$/ { print $2 }')
# shellcheck disable=SC2086 # one package a word
apt-get purge -y -qq $build_tools >/dev/null
apt-get autoremove --purge -y -qq >/dev/null
hash -r # forget where this shell last found g++
for tool in cmake ninja g++ gcc c++ cc dpkg-shlibdeps dh lintian blhc; do
    if command -v "$tool"; then
        dpkg -S "$(command -v "$tool")" || true
        fail "$tool is still installed"
    fi
done
echo "packages: $package $board_package"

# What exists of the packages' paths before they are installed, to compare after the purge.
paths=$work/paths
for deb in "$package" "$board_package"; do
    dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$'
done | sort -u >"$paths"
existing() {
    local path
    while read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
    done <"$paths"
}
existing >"$work/before"

step "installing the packages with apt"
apt-get install -y -qq "$package" "$board_package" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log"
    fail "apt could not install the packages"
}
unit=$(dpkg -L tovalinn-board | grep '/systemd/system/tovalinn-board\.service$' || true)
[ -n "$unit" ] || fail "tovalinn-board installs no tovalinn-board.service"
for file in /usr/games/tovalinn /usr/share/games/tovalinn/files/titlescreen.png \
    /usr/share/games/tovalinn/files/digi.ttf \
    /usr/share/applications/io.github.tovalinn.Tovalinn.desktop \
    /usr/share/metainfo/io.github.tovalinn.Tovalinn.metainfo.xml \
    /usr/share/doc/tovalinn/copyright /usr/share/doc/tovalinn/changelog.gz \
    /usr/bin/tovalinn-board /usr/share/man/man1/tovalinn-board.1.gz \
    /usr/share/doc/tovalinn-board/copyright; do
    [ -e "$file" ] || fail "$file is not installed"
done
# Each package holds its own program alone.
! dpkg -L tovalinn | grep -q board || fail "the game's package holds files of the board"
! dpkg -L tovalinn-board | grep -q /games/ || fail "the board's package holds files of the game"
# Before any test brings a library along: everything the programs link came with them.
for program in /usr/games/tovalinn /usr/bin/tovalinn-board; do
    if ldd "$program" | grep 'not found'; then
        fail "$program misses libraries its package does not pull in"
    fi
done

step "autopkgtest against the installed package"
# The board's test runs it as an unprivileged user, as its service does, who must be able to
# reach the files of the system: a root made in a folder of mode 0700 (as mktemp makes them)
# would keep it out of everything.
[ "$(stat -c %a /)" = 755 ] || chmod 755 /
apt_install autopkgtest
autopkgtest_status=0
autopkgtest --output-dir "$work/autopkgtest" "$project/" "$package" "$board_package" -- null ||
    autopkgtest_status=$?
cat "$work/autopkgtest/summary"
[ "$autopkgtest_status" = 0 ] || fail "autopkgtest failed (exit $autopkgtest_status)"

step "purging the packages"
apt-get purge -y -qq tovalinn tovalinn-board >/dev/null
for name in tovalinn tovalinn-board; do
    ! dpkg-query -W -f='${Status}\n' "$name" 2>/dev/null | grep -q installed ||
        fail "$name is still installed"
done
# A path of the packages that is there now but was not before, and that no other package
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
# The service's enabling goes with it.
for path in /usr/games/tovalinn /usr/share/games/tovalinn /usr/share/doc/tovalinn \
    /usr/bin/tovalinn-board /usr/share/doc/tovalinn-board \
    /etc/systemd/system/multi-user.target.wants/tovalinn-board.service \
    /var/lib/systemd/deb-systemd-helper-enabled/tovalinn-board.service.dsh-also; do
    if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is left after the purge"; fi
done

echo "check-deb: passed in $(($(date +%s) - started)) s"
