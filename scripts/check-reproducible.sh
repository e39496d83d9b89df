#!/usr/bin/env bash
# Checks that the Debian packages build reproducibly: reprotest builds the source package three
# times, a first build and two others that vary everything this machine can vary, and demands
# bit-identical .debs. Run as root, from the project root, on a throwaway Debian system (it
# installs packages and adds a user), e.g.
#   scripts/test-in-fresh-debian.sh bookworm scripts/check-reproducible.sh
# Both other builds vary the environment, the build path, the kernel version reported, ASLR,
# the number of CPUs, the host and domain names, HOME, the locale, PATH, the time zone and the
# umask. The second also builds as another user and group; the third instead runs 400 days
# ahead (faketime) and shuffles the order of directory entries (disorderfs). The two go in
# different builds because in a root made by debootstrap another user can neither open
# /dev/fuse nor make the semaphore faketime needs. Exits 1 when the packages differ
# (diffoscope shows how), 2 when the check itself could not run.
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
# The build user must be able to reach the files of the system: a root made in a folder of
# mode 0700 (as mktemp makes them) would keep it out of everything.
[ "$(stat -c %a /)" = 755 ] || chmod 755 /
# reprotest runs sudo with --host=localhost, which sudo accepts only when it finds localhost
# to be this machine; a root made by debootstrap has no /etc/hosts to say so. This is the one
# a Debian installation gets.
[ -s /etc/hosts ] || printf '%s\n' '127.0.0.1	localhost' '::1		localhost ip6-localhost ip6-loopback' \
    'ff02::1		ip6-allnodes' 'ff02::2		ip6-allrouters' >/etc/hosts

step "making the source package"
dsc=$(packaging/build-deb.sh --source-only "$work/deb" | tail -n 1)

step "building it three times under reprotest"
status=0
# The host and domain names are varied through sudo, since a root entered by chroot may not
# make the user namespace that reprotest uses otherwise.
reprotest --verbosity 1 --min-cpus 1 --store-dir "$work/store" \
    --vary=domain_host.use_sudo=1,user_group.available+=builduser:builduser,-time,-fileordering \
    --extra-build=-user_group,+time,time.faketimes+=+400days,+fileordering \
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
        # What the failed build said comes before reprotest's own traceback.
        sed -n '/^Traceback/q;p' "$work/reprotest.log" | grep -v '^\[' | tail -n 40
        echo "check-reproducible: reprotest could not run (exit $status)"
        exit 2
        ;;
esac
