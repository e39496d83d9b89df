#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Tovalinn need, and only those
# that are missing. Works on Debian 12 and newer; uses sudo when not run as root.
#   install-deps.sh          everything: build, play, test, measure
#   install-deps.sh --play   only what building and playing the game needs
#   install-deps.sh --windows         what the Windows build needs besides (the MinGW-w64 cross
#                                     compiler, apt's source tools, zip)
#   install-deps.sh --windows-check   what trying the Windows build under Wine needs
set -euo pipefail

# The game's translations are made with gettext's msgfmt. The game sends runs to a board with
# libcurl; the board serves with libmicrohttpd, keeps its runs in SQLite or PostgreSQL and hashes
# keys with OpenSSL.
play_packages=(
    cmake ninja-build g++ pkgconf gettext libsfml-dev libx11-dev libgl1-mesa-dri libcurl4-openssl-dev
    libmicrohttpd-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev
)
test_packages=(
    pkgconf libgtest-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils x11-xkb-utils libxdamage-dev pulseaudio clang
    desktop-file-utils appstream time bc strace curl postgresql chromium faketime
    clang-tidy clang-format shellcheck
)
# The native build still runs: it draws the Windows icon.
windows_packages=(
    g++-mingw-w64-x86-64-posix dpkg-dev debian-archive-keyring xz-utils icoutils zip
)
windows_check_packages=(wine wine64 xvfb xauth xdotool unzip sox faketime file icoutils curl)

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
updated=false

# A system built in a folder that mktemp made (a chroot, a container's root) can keep its root
# folder at mode 0700. Then no service user reaches anything: apt's _apt cannot fetch, and the
# postgres user the board's tests start their cluster as cannot even run initdb. Every Debian
# system opens its root folder to everyone, so this is only set right, never widened.
if [ -z "$(find / -maxdepth 0 -perm -o+x)" ]; then
    echo "The system's root folder is closed to other users; opening it (mode 755) as Debian has it."
    "${sudo[@]}" chmod 755 /
fi

install_missing() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ ${#sudo[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
        echo "Installing ${missing[*]} needs root or sudo." >&2
        exit 1
    fi
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if [ "$updated" = false ]; then
        "${sudo[@]}" apt-get update -qq
        updated=true
    fi
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

mode=${1:-}
if [ "$mode" = "--play" ]; then
    install_missing "${play_packages[@]}"
elif [ "$mode" = "--windows" ]; then
    install_missing "${play_packages[@]}" "${windows_packages[@]}"
elif [ "$mode" = "--windows-check" ]; then
    install_missing "${windows_check_packages[@]}"
    exit 0
else
    install_missing "${play_packages[@]}" "${test_packages[@]}"
fi

# What the first round brought decides the rest. SFML 2 (Debian 12 and 13) plays through OpenAL,
# which the game asks whether an audio device opened; SFML 3 keeps its audio engine inside.
extra=()
sfml_version=$(dpkg-query -W -f='${Version}' libsfml-dev)
case "$sfml_version" in
    2.*) extra+=(libopenal-dev) ;;
esac
# The sanitizer and fuzzer runtime must be the one of the installed clang.
if [ -z "$mode" ]; then
    clang_major=$(clang -dumpversion | cut -d. -f1)
    extra+=("libclang-rt-${clang_major}-dev")
fi
install_missing "${extra[@]}"
