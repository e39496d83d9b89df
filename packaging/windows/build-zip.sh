#!/usr/bin/env bash
# Makes the Windows build of Tovalinn on a Debian machine, from Debian's source packages alone:
#   packaging/windows/build-zip.sh [OUT_DIR]       OUT_DIR defaults to build-windows
# It installs what it needs, fetches the sources of SFML and the libraries under it by name with
# apt, checks every file against the archive's signed Sources index, cross-compiles them with
# MinGW-w64 into a prefix, builds the game against it statically, and writes
#   OUT_DIR/tovalinn-<version>-windows-x86_64.zip
# which also carries the source of OpenAL Soft, the one library it holds as a DLL (LGPL).
# The prefix is cached under ~/.cache/tovalinn-windows, keyed on the source versions and on
# this recipe, so a second run only builds the game. Prints the zip's path last.
set -euo pipefail
project=$(cd "$(dirname "$0")/../.." && pwd)
here=$project/packaging/windows
out=$(realpath -m "${1:-$project/build-windows}")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tovalinn-windows
mkdir -p "$out" "$cache"

"$project/scripts/install-deps.sh" --windows

# --- Sources ---------------------------------------------------------------------------------
# Which source package, from which release. Debian 12 carries all but these: OpenAL Soft and
# SFML come from Debian 13 (SFML 2.6 is the first with the scancodes the game reads letters by),
# and so do the Vulkan headers SFML's window module includes, which Debian's SFML tarball leaves
# out (as it does the stb image headers).
sources=(
    libogg/bookworm libvorbis/bookworm flac/bookworm freetype/bookworm libstb/bookworm
    openal-soft/trixie libsfml/trixie vulkan-loader/trixie nlohmann-json3/bookworm
)

# apt reads the deb-src lines from a private list and keeps their indexes in a private
# directory: the machine's own apt configuration is neither read for sources nor changed. The
# archive is the one the machine already uses.
archive=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
    head -n 1 || true)
# A one-line list may carry [options] before the address.
[ -n "$archive" ] || archive=$(awk '/^deb / { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z+]+:\//) {
    print $i; exit } }' /etc/apt/sources.list 2>/dev/null || true)
if [ -z "$archive" ]; then
    echo "this machine's apt configuration names no Debian archive" >&2
    exit 2
fi
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
for release in bookworm trixie; do
    echo "deb-src [signed-by=$keyring] $archive $release main"
done >"$apt_dir/sources.list"
apt_private=(
    -o Dir::Etc::SourceList="$apt_dir/sources.list"
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir" -o Debug::NoLocking=true
)
# As root, apt would fetch as its _apt user, who may not write into this user's cache.
[ "$(id -u)" -ne 0 ] || apt_private+=(-o APT::Sandbox::User=root)
echo "== reading the source indexes of bookworm and trixie"
apt-get "${apt_private[@]}" update -qq

# What each source package consists of, as "URI NAME SIZE SHA256:HASH" lines.
declare -A files_of version_of
for source in "${sources[@]}"; do
    uris=$(apt-get "${apt_private[@]}" source --print-uris "$source" 2>/dev/null | grep "^'" |
        tr -d "'") || { echo "no source package $source in $archive" >&2; exit 1; }
    files_of[$source]=$uris
    version_of[$source]=$(awk '$2 ~ /\.dsc$/ {
        sub(/^[^_]*_/, "", $2); sub(/\.dsc$/, "", $2); print $2 }' <<<"$uris")
done

# The cache key: every source version, the tool chain, and this recipe from fetching to building.
key=$(
    for source in "${sources[@]}"; do echo "$source ${version_of[$source]}"; done
    x86_64-w64-mingw32-g++-posix --version | head -n 1
    sed -n '/^# --- Sources/,/^# --- End of dependencies/p' "$0"
    cat "$here/mingw-w64-x86_64.cmake"
)
key=$(sha256sum <<<"$key" | cut -c1-16)
prefix=$cache/prefix-$key
downloads=$cache/downloads

# Downloads one file with apt's own fetcher, which refuses it unless its SHA256 is the one the
# signed index gives; then checks it once more here.
fetch() {
    local uri=$1 name=$2 hash=$3
    [ -f "$downloads/$name" ] && sha256sum -c --status <<<"${hash#SHA256:}  $downloads/$name" &&
        return 0
    /usr/lib/apt/apt-helper "${apt_private[@]}" download-file "$uri" "$downloads/$name.part" \
        "$hash" >/dev/null 2>&1 || return 1
    sha256sum -c --status <<<"${hash#SHA256:}  $downloads/$name.part" || return 1
    mv "$downloads/$name.part" "$downloads/$name"
}

# Unpacks a source package into DIR. With every file of it in the archive, dpkg-source unpacks
# it as Debian builds it, Debian's patches applied (but SFML's, below). Some packages of the
# archive copy this machine reaches lack their .dsc or patch tarball; those are built from their
# checked original tarball alone. Prints which was done.
unpack() {
    local source=$1 dir=$2 uri name size hash dsc="" complete=true orig=()
    mkdir -p "$downloads"
    while read -r uri name size hash; do
        if fetch "$uri" "$name" "$hash"; then
            case $name in
                *.dsc) dsc=$name ;;
                *.orig.tar.gz | *.orig.tar.xz | *.orig.tar.bz2) orig+=("$name") ;;
            esac
        else
            case $name in
                *.orig.tar.gz | *.orig.tar.xz | *.orig.tar.bz2)
                    echo "cannot fetch $name with its checksum" >&2
                    exit 1
                    ;;
                *) complete=false ;;
            esac
        fi
    done <<<"${files_of[$source]}"
    rm -rf "$dir"
    # Debian's SFML patches only unbundle Vulkan and stb for a build against Debian's own
    # libraries (the image loader's code then lives in libstb); a static Windows build keeps
    # them bundled, as SFML itself is written.
    local patches=() without=""
    if [ "${source%/*}" = libsfml ]; then
        patches=(--skip-patches)
        without=", without its patches (they unbundle libraries the Windows build carries)"
    fi
    if $complete && [ -n "$dsc" ]; then
        (cd "$downloads" && dpkg-source -q -x "${patches[@]}" "$dsc" "$dir" >"$dir.log" 2>&1) ||
            { cat "$dir.log"; echo "dpkg-source could not unpack $dsc" >&2; exit 1; }
        echo "$source ${version_of[$source]}: Debian's source package$without"
    else
        mkdir -p "$dir"
        tar -xf "$downloads/${orig[0]}" -C "$dir" --strip-components=1
        echo "$source ${version_of[$source]}: its original tarball" \
            "(the archive copy lacks Debian's patches)"
    fi
}

# --- Dependencies ----------------------------------------------------------------------------
build_dependencies() {
    local work=$cache/work prefix_part=$prefix.part jobs
    jobs=$(nproc)
    rm -rf "$work" "$prefix_part"
    mkdir -p "$work" "$prefix_part"
    : >"$prefix_part/SOURCES.txt"
    for source in "${sources[@]}"; do
        unpack "$source" "$work/${source%/*}" | tee -a "$prefix_part/SOURCES.txt"
    done

    cmake_build() { # SOURCE_DIR [CMAKE OPTIONS...]
        local dir=$1
        shift
        echo "== building $(basename "$dir")"
        cmake -S "$dir" -B "$dir/build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
            -DCMAKE_PREFIX_PATH="$prefix_part" -DCMAKE_INSTALL_PREFIX="$prefix_part" \
            -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >"$dir/configure.log" 2>&1 ||
            { tail -n 30 "$dir/configure.log"; return 1; }
        cmake --build "$dir/build" --parallel "$jobs" >"$dir/build.log" 2>&1 ||
            { tail -n 30 "$dir/build.log"; return 1; }
        cmake --install "$dir/build" >/dev/null
    }

    cmake_build "$work/libogg" -DINSTALL_DOCS=OFF
    cmake_build "$work/libvorbis"
    cmake_build "$work/flac" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF
    # The game's only font is a TrueType file; FreeType needs none of its optional codecs.
    cmake_build "$work/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    # OpenAL Soft is LGPL, so it stays a DLL a player could replace; it carries its own C++ and
    # thread runtimes so that it needs no other DLL.
    cmake_build "$work/openal-soft" -DBUILD_SHARED_LIBS=ON -DALSOFT_UTILS=OFF \
        -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF \
        -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF \
        -DALSOFT_UPDATE_BUILD_VERSION=OFF -DALSOFT_STATIC_LIBGCC=ON -DALSOFT_STATIC_STDCXX=ON \
        -DALSOFT_STATIC_WINPTHREAD=ON
    # Debian's SFML tarball leaves out the headers it bundles; the image loader and the Vulkan
    # glue are put back from Debian's own packages of them.
    mkdir -p "$work/libsfml/extlibs/headers/stb_image" "$work/libsfml/extlibs/headers/vulkan"
    cp "$work/libstb/stb_image.h" "$work/libstb/stb_image_write.h" \
        "$work/libsfml/extlibs/headers/stb_image/"
    local vulkan=$work/vulkan-loader/vulkan-headers/include
    cp -r "$vulkan/vulkan/." "$vulkan/vk_video" "$work/libsfml/extlibs/headers/vulkan/"
    cmake_build "$work/libsfml" -DSFML_USE_SYSTEM_DEPS=ON -DSFML_BUILD_NETWORK=OFF \
        -DSFML_BUILD_EXAMPLES=OFF -DSFML_BUILD_DOC=OFF -DSFML_INSTALL_PKGCONFIG_FILES=OFF \
        -DSFML_USE_STATIC_STD_LIBS=ON
    # The game reads a board's answers with the same JSON library as on Linux: headers alone.
    cmake_build "$work/nlohmann-json3" -DJSON_BuildTests=OFF -DJSON_Install=ON

    # The DLL goes out stripped; the zip carries the source of this one LGPL library with it.
    x86_64-w64-mingw32-strip --strip-unneeded "$prefix_part/bin/OpenAL32.dll"
    mkdir -p "$prefix_part/sources" "$prefix_part/licences"
    local openal_source
    openal_source=$(awk '$2 ~ /\.orig\.tar\.(gz|xz|bz2)$/ { print $2 }' \
        <<<"${files_of[openal-soft/trixie]}")
    cp "$downloads/$openal_source" "$prefix_part/sources/"
    # The licence of every library that goes into the zip, as each source package has it.
    cp "$work/libsfml/license.md" "$prefix_part/licences/SFML.txt"
    cp "$work/freetype/docs/FTL.TXT" "$prefix_part/licences/FreeType.txt"
    cp "$work/libogg/COPYING" "$prefix_part/licences/libogg.txt"
    cp "$work/libvorbis/COPYING" "$prefix_part/licences/libvorbis.txt"
    cp "$work/flac/COPYING.Xiph" "$prefix_part/licences/FLAC.txt"
    cp "$work/libstb/LICENSE" "$prefix_part/licences/stb.txt"
    cp "$work/nlohmann-json3/LICENSE.MIT" "$prefix_part/licences/nlohmann-json.txt"
    cat "$work/openal-soft/COPYING" "$work/openal-soft/LICENSE-pffft" \
        >"$prefix_part/licences/OpenAL-Soft.txt"
    rm -rf "$work"
    mv "$prefix_part" "$prefix"
}
# --- End of dependencies ---------------------------------------------------------------------

if [ -f "$prefix/SOURCES.txt" ]; then
    echo "== dependencies: cached in $prefix"
else
    started=$SECONDS
    build_dependencies
    echo "== dependencies built in $((SECONDS - started)) s"
    # Older prefixes of other versions are of no more use.
    find "$cache" -maxdepth 1 -name 'prefix-*' ! -name "prefix-$key" -exec rm -rf {} +
fi

# --- The game --------------------------------------------------------------------------------
# The heart icon, drawn by the game's own icon tool in a native build, then made into an .ico.
host=$out/host
cmake -S "$project" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVALINN_TESTS=OFF \
    -DTOVALINN_BENCHMARKS=OFF -DTOVALINN_ASSET_TOOLS=OFF >/dev/null
cmake --build "$host" --target make_icon >/dev/null
icons=()
for size in 16 32 48 256; do
    "$host/packaging/make_icon" "$project/files/sprites.png" "$size" "$host/icon-$size.png"
    icons+=("$host/icon-$size.png")
done
# The 256 pixel picture is kept as PNG inside the .ico, as Windows expects of that size.
icotool -c -o "$host/tovalinn.ico" "${icons[@]:0:3}" -r "${icons[3]}"

echo "== building tovalinn.exe"
game=$out/game
# CMake's cache would keep the paths of libraries found in an older prefix; the objects stay.
rm -f "$game/CMakeCache.txt"
cmake -S "$project" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DSFML_STATIC_LIBRARIES=ON -DTOVALINN_WINDOWS_ICON="$host/tovalinn.ico" \
    -DTOVALINN_TESTS=OFF -DTOVALINN_BENCHMARKS=OFF -DTOVALINN_ASSET_TOOLS=OFF >/dev/null
cmake --build "$game" --target tovalinn

# --- The zip ---------------------------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$game/CMakeCache.txt")
name=tovalinn-$version-windows-x86_64
openal_source=$(basename "$(ls "$prefix"/sources/openal-soft_*.orig.tar.gz)")
openal_version=${openal_source#openal-soft_}
openal_version=${openal_version%.orig.tar.gz}
stage=$out/stage/$name
rm -rf "$out/stage"
mkdir -p "$stage/sources"
cp "$game/tovalinn.exe" "$prefix/bin/OpenAL32.dll" "$stage/"
cp -r "$project/files" "$stage/files"
# The translations, found beside the program as locale/LANG/LC_MESSAGES/tovalinn.mo.
cp -r "$game/locale" "$stage/locale"
cp -r "$prefix/licences" "$stage/licences"
cp "$project/debian/copyright" "$stage/licences/Tovalinn.txt"
cp "$prefix/SOURCES.txt" "$prefix/sources/$openal_source" "$stage/sources/"
sed -e "s/@PROJECT_VERSION@/$version/" -e "s/@OPENAL_VERSION@/$openal_version/" \
    -e "s/@OPENAL_SOURCE@/$openal_source/" "$here/README.txt.in" >"$stage/README.txt"
# Windows' own editors expect CR LF at the ends of lines in the texts a player opens.
find "$stage" -maxdepth 2 \( -name '*.txt' ! -path '*/files/*' \) -exec sed -i 's/\r\?$/\r/' {} +

zip_file=$out/$name.zip
rm -f "$zip_file"
# Fixed times and order, so the same sources give the same zip.
stamp=$(git -C "$project" log -1 --format=%ct 2>/dev/null || echo 1700000000)
(cd "$out/stage" && find "$name" -exec touch -d "@$stamp" {} + &&
    find "$name" -print | LC_ALL=C sort | zip -q -X -9 "$zip_file" -@)
echo "== $(du -h "$zip_file" | cut -f1) in $zip_file"
echo "$zip_file"
