#!/usr/bin/env bash
# Builds Tovalinn's Debian package from the sources: a Release build with Debian's hardening
# flags, made into tovalinn_<version>_<arch>.deb by cpack. Needs what
# `scripts/install-deps.sh --play` installs, and dpkg-dev.
#   packaging/build-deb.sh [BUILD_DIR]     BUILD_DIR defaults to build-deb
# Prints the path of the package last.
set -euo pipefail
build=$(realpath -m "${1:-build-deb}")
cd "$(dirname "$0")/.."

# The flags dpkg-buildpackage would give a Debian package, every hardening feature included.
# CMake reads no CPPFLAGS, so they join the compiler flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DTOVALINN_TESTS=OFF -DTOVALINN_BENCHMARKS=OFF -DTOVALINN_ASSET_TOOLS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/tovalinn_*.deb
(cd "$build" && cpack >/dev/null 2>&1) || (cd "$build" && cpack)
ls "$build"/tovalinn_*.deb
