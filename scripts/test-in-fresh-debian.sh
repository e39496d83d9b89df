#!/usr/bin/env bash
# Runs a command from the project root on a brand-new minimal Debian system of the named
# release: a debootstrap root with nothing installed, the committed tree cloned into it. This is
# how CI proves that the README's commands install everything they need on every release.
#   test-in-fresh-debian.sh RELEASE [COMMAND]    RELEASE: bookworm, trixie, sid, ...
# COMMAND defaults to ./test.sh. Needs root (debootstrap, mounts, chroot). The whole output goes
# to standard output; the exit code is the command's. With TOVALINN_CI_CACHE=DIR, the root's
# cache of Windows libraries (~/.cache/tovalinn-windows, keyed on every source version, the tool
# chain and the recipe) is DIR/windows on this machine, its ccache (~/.cache/ccache)
# DIR/ccache-RELEASE and its clang-tidy results (~/.cache/tovalinn-tidy) DIR/tidy-RELEASE, so
# that they outlive the root.
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,7p' "$0"; exit 2; }
release=$1
command=${2:-./test.sh}
project=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

[ "$(id -u)" -eq 0 ] || { echo "test-in-fresh-debian.sh needs root" >&2; exit 2; }
if ! command -v debootstrap >/dev/null; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi

# The archive this machine already uses; nothing else is ever contacted.
archive=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1 || true)
[ -n "$archive" ] || archive=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$archive" ] || { echo "this machine's apt configuration names no Debian archive" >&2; exit 2; }

root=$(mktemp -d "/var/tmp/tovalinn-$release.XXXXXX")
cleanup() {
    for mount in root/.cache/tovalinn-windows root/.cache/ccache root/.cache/tovalinn-tidy \
        dev/pts dev proc sys tmp; do
        umount -l "$root/$mount" 2>/dev/null || true
    done
    # The kept caches lie on the same file system: never remove the root while one is mounted.
    for mount in root/.cache/tovalinn-windows root/.cache/ccache root/.cache/tovalinn-tidy; do
        if mountpoint -q "$root/$mount" 2>/dev/null; then
            echo "left $root in place: the kept cache $mount is still mounted in it" >&2
            return
        fi
    done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== making a fresh $release root"
debootstrap --variant=minbase "$release" "$root" "$archive" >"$root.debootstrap.log" 2>&1 || {
    tail -n 20 "$root.debootstrap.log"
    rm -f "$root.debootstrap.log"
    echo "debootstrap of $release failed" >&2
    exit 3
}
rm -f "$root.debootstrap.log"
# The archive copy these machines reach can be a frozen snapshot, whose testing and unstable
# Release files have passed their validity date. This throwaway root accepts them; a real
# machine is never set up this way.
echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99frozen-archive-copy"

mount --bind /proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/tmp"
if [ -n "${TOVALINN_CI_CACHE:-}" ]; then
    mkdir -p "$TOVALINN_CI_CACHE/windows" "$root/root/.cache/tovalinn-windows" \
        "$TOVALINN_CI_CACHE/ccache-$release" "$root/root/.cache/ccache" \
        "$TOVALINN_CI_CACHE/tidy-$release" "$root/root/.cache/tovalinn-tidy"
    mount --bind "$TOVALINN_CI_CACHE/windows" "$root/root/.cache/tovalinn-windows"
    mount --bind "$TOVALINN_CI_CACHE/ccache-$release" "$root/root/.cache/ccache"
    mount --bind "$TOVALINN_CI_CACHE/tidy-$release" "$root/root/.cache/tovalinn-tidy"
fi
git clone -q "$project" "$root/opt/tovalinn"

echo "== running '$command' in the fresh $release root"
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /opt/tovalinn && $command"
