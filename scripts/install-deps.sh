#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing Tovalinn need, and only
# those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libsfml-dev libx11-dev libgl1-mesa-dri
    libgtest-dev libbenchmark-dev
    xvfb xauth clang libclang-rt-14-dev
    xdotool desktop-file-utils appstream time bc
)
if [ "${1:-}" = "--play" ]; then
    packages=(cmake ninja-build g++ libsfml-dev libx11-dev libgl1-mesa-dri)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root or sudo." >&2; exit 1; }
    sudo=(sudo)
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
