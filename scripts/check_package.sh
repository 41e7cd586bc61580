#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the Debian package that scripts/package.sh built (build-pkg/*.deb)
# as a new user's machine would have it: a clean Debian 12 root, made with
# mmdebstrap from Debian's mirror, where apt installs the package, the
# installed program runs under Xvfb and a session bus of its own, starts its
# companion and opens its help, and purging the package leaves nothing behind
# but the user's settings (tests/package/inroot.sh says step by step).
# The root is thrown away afterwards; what the steps saw is kept in
# build-pkg/root-results/ (the file lists, the screen with the help open).
#
# ORVALIS_MIRROR replaces the mirror (one sources.list line or more, as
# mmdebstrap takes them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package

out=$PWD/build-pkg
shopt -s nullglob
debs=("$out"/orvalis_*.deb)
if [[ ${#debs[@]} -ne 1 ]]; then
    echo "check_package.sh: no single build-pkg/orvalis_*.deb; run scripts/package.sh first" >&2
    exit 1
fi
deb=${debs[0]}

# The root needs real mounts (/proc, /dev) and a chroot to run an X server
# and a bus in it: as root, mmdebstrap's root mode, where this machine lets us
# mount; otherwise its unshare mode, in a user namespace. Fakechroot would
# run Xvfb and the bus on the host's libraries, which tries nothing of the
# package's dependencies, so it is no choice.
scratch=$out/tmp
mkdir -p "$scratch"
mode=
if [[ $(id -u) -eq 0 ]] &&
    unshare --mount sh -c "mount -t tmpfs none '$scratch' && umount '$scratch'" 2>/dev/null; then
    mode=root
elif unshare --user --map-root-user --mount --pid --fork true 2>/dev/null &&
    command -v newuidmap >/dev/null && grep -q "^$(id -un):" /etc/subuid 2>/dev/null; then
    mode=unshare
else
    echo "check_package.sh: this machine allows neither mounts as root nor user namespaces," \
        "which mmdebstrap needs to run programs in the root" >&2
    exit 1
fi

if [[ -n ${ORVALIS_MIRROR:-} ]]; then
    mirror=("$ORVALIS_MIRROR")
else
    mirror=("deb http://deb.debian.org/debian bookworm main"
            "deb http://deb.debian.org/debian bookworm-updates main"
            "deb http://deb.debian.org/debian-security bookworm-security main")
fi

results=$out/root-results
rm -rf "$results"
mkdir -p "$results"
echo "Trying $(basename "$deb") in a clean Debian 12 root (mmdebstrap, $mode mode)"
start=$(date +%s)
# The root itself is the apt variant (essential packages and apt) with what
# the check drives the program with: an X server, xdotool, the session bus
# and its tools, pgrep, useradd. The package's own dependencies come in when
# apt installs it, inside the check. The check's status is kept until its
# results are out of the root.
inside=/tmp/check
TMPDIR=$scratch mmdebstrap --mode="$mode" --variant=apt \
    --include=xvfb,xauth,xdotool,dbus,dbus-bin,procps,passwd \
    --customize-hook="mkdir -p \"\$1$inside/results\"" \
    --customize-hook="copy-in '$deb' tests/package/inroot.sh tests/package/session.sh $inside" \
    --customize-hook="chroot \"\$1\" sh $inside/inroot.sh $inside/$(basename "$deb") $inside/results;
                      echo \$? >\"\$1$inside/status\"" \
    --customize-hook="sync-out $inside/results '$results'" \
    --customize-hook="exit \$(cat \"\$1$inside/status\")" \
    bookworm /dev/null "${mirror[@]}" || {
    echo "check_package.sh: the package check failed (build-pkg/root-results/)" >&2
    exit 1
}
echo "The package check took $(($(date +%s) - start)) s"

if command -v xwdtopnm >/dev/null && command -v pnmtopng >/dev/null; then
    xwdtopnm "$results/screen.xwd" 2>/dev/null | pnmtopng >"$results/screen.png"
fi
