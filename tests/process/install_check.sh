#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks it as a desktop would see it: every file in
# place, the launcher entry and AppStream description valid, the icons the right size, and the
# installed program finding its files when started from another folder.
#
#   install_check.sh BUILD_DIR TOOLS_DIR
set -uo pipefail

build=$1
TOOLS=$2
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_sandbox "$@"

app_id=io.github.tovalinn.Tovalinn
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install failed"
    exit 1
fi

for file in bin/tovalinn \
    share/tovalinn/files/{sprites.png,titlescreen.png,digi.ttf,readme.txt} \
    share/tovalinn/files/{mysterious-tiny-world.ogg,fanfare.ogg,ohno.ogg,coin.ogg} \
    share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/tovalinn" ] || fail "bin/tovalinn is not executable"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'
}
for size in 32 64 128; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/tovalinn.png
    if [ ! -s "$icon" ]; then
        fail "the ${size}x${size} icon is not installed"
    elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
        fail "the ${size}x${size} icon is $(png_size "$icon")"
    fi
done

desktop=$prefix/share/applications/$app_id.desktop
if ! desktop-file-validate "$desktop"; then
    fail "desktop-file-validate rejects $app_id.desktop"
fi
for line in "Name=Tovalinn" "Exec=tovalinn" "Icon=tovalinn" "Categories=Game;ArcadeGame;"; do
    grep -qx -F "$line" "$desktop" || fail "$app_id.desktop lacks $line"
done
# The installed game speaks French where it was put, far from the build tree.
said=$(env -u LC_ALL -u LC_MESSAGES LANGUAGE=fr LANG=fr_FR.UTF-8 "$prefix/bin/tovalinn" \
    --no-such-option 2>&1 >/dev/null | tail -n 1)
[ -n "$said" ] && [ "$said" != "Try 'tovalinn --help' for more information." ] ||
    fail "the installed game does not speak French: \"$said\""
# Every translation: its catalogue and readme, and its words in the launcher entry and the
# AppStream description.
for language in de es fr ja; do
    [ -s "$prefix/share/locale/$language/LC_MESSAGES/tovalinn.mo" ] ||
        fail "the $language catalogue is not installed"
    [ -s "$prefix/share/tovalinn/files/readme.$language.txt" ] ||
        fail "the $language readme is not installed"
    grep -q "^Comment\[$language\]=" "$desktop" || fail "$app_id.desktop has no $language comment"
    grep -q "xml:lang=\"$language\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
        fail "the AppStream description has no $language"
done
# Only pedantic remarks are acceptable, and two that depend on the AppStream release:
#  - AppStream before 1.0 (Debian 12) does not know <developer>, which replaced the
#    <developer_name> that later releases call deprecated: each release remarks on one of them;
#  - the game has no web page, which AppStream 1.0 and later ask for.
known_remarks='unknown-tag developer$|url-homepage-missing$'
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" \
    >"$work/appstream.log" 2>&1
if grep -E '^[EWI]: ' "$work/appstream.log" | grep -v -E "$known_remarks"; then
    cat "$work/appstream.log"
    fail "appstreamcli has remarks beyond pedantic ones"
fi

# The installed program, started from /, must find share/tovalinn/files on its own.
start_game "$prefix/bin/tovalinn" / "$work/stderr"
if ! window=$(find_game_window); then
    fail "the installed program opened no window"
else
    # Docks group a running program with its launcher by the window's class.
    wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
    startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    [ -n "$wm_class" ] && [ "$wm_class" = "$startup_class" ] ||
        fail "the window's class '$wm_class' is not the launcher's StartupWMClass '$startup_class'"
    close_game
    wait_game "$PATIENCE" || fail "the installed program did not end with exit code 0 (exit: $GAME_EXIT)"
fi
if grep -q "cannot find its files" "$work/stderr"; then
    fail "the installed program, started from /, did not find $prefix/share/tovalinn/files"
fi
if grep -q "Failed to" "$work/stderr"; then
    fail "the installed program failed to load some of its files"
fi
if [ "$failures" -gt 0 ]; then
    sed 's/^/    stderr: /' "$work/stderr"
    exit 1
fi
echo "ok: installed, validated and started from /"
