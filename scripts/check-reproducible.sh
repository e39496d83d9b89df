#!/usr/bin/env bash
# Checks that the Debian packages build reproducibly: reprotest builds the source package twice
# with everything it can vary here changed between the two builds, and a third time with the
# build user changed, and demands bit-identical .debs. Run as root, from the project root, on a
# throwaway Debian system (it installs packages and adds a user), e.g.
#   scripts/test-in-fresh-debian.sh bookworm scripts/check-reproducible.sh
# Varied: the environment, the build path, the kernel version reported, ASLR, the number of
# CPUs, the time (faketime), the order of directory entries (disorderfs), the host and domain
# names, HOME, the locale, PATH, the time zone and the umask; in the third build the user and
# group. Fixed: the order of directory entries in the third build, since disorderfs running as
# another user cannot open /dev/fuse in a root made by debootstrap. Exits 1 when the packages
# differ (diffoscope shows how), 2 when the check itself could not run.
set -euo pipefail
started=$(date +%s)
work=/var/tmp/tovalinn-reproducible
export DEBIAN_FRONTEND=noninteractive
apt_install() { apt-get install -y -qq --no-install-recommends "$@" >/dev/null; }
step() { echo "== $* ($(($(date +%s) - started)) s)"; }

[ "$(id -u)" -eq 0 ] || { echo "check-reproducible.sh needs root" >&2; exit 2; }
rm -rf "$work"
mkdir -p "$work/store"

step "installing the build-dependencies and reprotest"
apt-get update -qq
apt_install build-essential dpkg-dev
apt-get build-dep -y -qq ./ >/dev/null
# faketime, disorderfs and sudo carry out the variations; locales-all makes the varied locale a
# real one; diffoscope shows a difference.
apt_install reprotest faketime disorderfs sudo locales-all diffoscope-minimal
id builduser >/dev/null 2>&1 || useradd --create-home builduser

step "making the source package"
packaging/build-deb.sh "$work/deb" >/dev/null
dsc=$(ls "$work"/deb/tovalinn_*.dsc)

step "building it three times under reprotest"
status=0
# The host and domain names are varied through sudo, since a root entered by chroot may not
# make the user namespace that reprotest uses otherwise.
reprotest --verbosity 1 --min-cpus 1 --store-dir "$work/store" \
    --vary=domain_host.use_sudo=1 \
    --vary=-user_group \
    --extra-build=+user_group,user_group.available+=builduser:builduser,-fileordering \
    "$dsc" -- null >"$work/reprotest.log" 2>&1 || status=$?
grep -E '^INFO:reprotest(.build)?:' "$work/reprotest.log" | grep -v -E 'copying|executing|starting build' || true
case $status in
    0) echo "check-reproducible: the packages are bit-identical ($(($(date +%s) - started)) s)" ;;
    1)
        tail -n 100 "$work/reprotest.log"
        echo "check-reproducible: the packages differ ($(($(date +%s) - started)) s)"
        exit 1
        ;;
    *)
        tail -n 60 "$work/reprotest.log"
        echo "check-reproducible: reprotest could not run (exit $status)"
        exit 2
        ;;
esac
