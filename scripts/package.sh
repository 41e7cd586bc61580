#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Orvalis from this tree with Debian's own tools
# (dpkg-buildpackage, debhelper), the source package first and the binary
# after it, checks its desktop entry and AppStream data and runs lintian on
# both. The results go to build-pkg/: orvalis_<version>.dsc with its
# tarball, orvalis_<version>_<arch>.deb, their .changes and .buildinfo, the
# build logs and lintian's report. Fails on a lintian error; the warnings
# are listed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package

out=$PWD/build-pkg
mkdir -p "$out"
desktop-file-validate resources/orvalis.desktop
appstreamcli validate --no-net resources/org.orvalis.orvalis.metainfo.xml

# dpkg-buildpackage writes its results beside the tree it builds, and leaves
# its build folder inside it: so it builds a copy, made in build-pkg, of the
# files git knows and the new ones it does not ignore.
rm -rf "$out/src"
mkdir -p "$out/src/orvalis"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
        tar --null -T - -cf - | tar -xf - -C "$out/src/orvalis"
else
    tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$out/src/orvalis"
fi

# The source package is built before the binary, from the clean copy.
echo "Building the Debian source package (log: build-pkg/source.log)"
if ! (cd "$out/src/orvalis" && dpkg-buildpackage -us -uc -S) >"$out/source.log" 2>&1; then
    tail -40 "$out/source.log" >&2
    echo "package.sh: dpkg-buildpackage -S failed (build-pkg/source.log)" >&2
    exit 1
fi

echo "Building the Debian package (log: build-pkg/build.log)"
start=$(date +%s)
if ! (cd "$out/src/orvalis" && dpkg-buildpackage -us -uc -b -j"$(nproc)") >"$out/build.log" 2>&1; then
    tail -40 "$out/build.log" >&2
    echo "package.sh: dpkg-buildpackage failed (build-pkg/build.log)" >&2
    exit 1
fi
echo "Built in $(($(date +%s) - start)) s"

rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo "$out"/*.dsc "$out"/*.tar.*
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out"/src/*.dsc \
    "$out"/src/*.tar.* "$out"/
deb=$(ls "$out"/orvalis_*.deb)
changes=("$out"/orvalis_*_source.changes "$out"/orvalis_*_"$(dpkg --print-architecture)".changes)

# The installed tree as a software centre reads it: the metadata, and the
# desktop entry and icon it points to.
appstreamcli validate-tree --no-net "$out/src/orvalis/debian/orvalis"

echo "$(basename "$deb"):"
dpkg-deb --field "$deb" Version Depends Recommends Installed-Size | sed 's/^/  /'
dpkg-deb --contents "$deb" | awk '{print "  " $6 ($7 ? " " $7 " " $8 : "")}'

# lintian's errors fail the build; its warnings, notes and the overrides
# (debian/orvalis.lintian-overrides, each with its reason) are shown.
echo "lintian (build-pkg/lintian.txt):"
lintian --display-info --pedantic --show-overrides "${changes[@]}" 2>&1 |
    grep -v '^running with root privileges' >"$out/lintian.txt" || true
sed 's/^/  /' "$out/lintian.txt"
[[ -s "$out/lintian.txt" ]] || echo "  (nothing to report)"
if grep -q '^E: ' "$out/lintian.txt"; then
    echo "package.sh: lintian found errors" >&2
    exit 1
fi
