#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Orvalis needs to build and run (and, with
# "test", to run its tests). As root it installs what is missing with apt-get;
# otherwise it prints the one apt-get line to run and fails. "fuzz" adds clang
# for the fuzz targets; "bench" what the benchmarks need besides the tests';
# "package" Debian's packaging tools and the checks of the package.
set -euo pipefail

# The word processor companion builds against LibreOffice's UNO SDK, drives
# LibreOffice Writer and asks fontconfig what a font name stands for. Qt's
# Wayland plugin lets the program run as a native window on a Wayland desktop.
# The font map layer reads fonts with FreeType and fontconfig, user maps with
# TECkit and Unicode names with ICU, and its glyph name tables come from
# fontTools at build time; the encoding library is compiled with TECkit's own
# teckit_compile at build time.
packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libfontconfig-dev qt6-wayland
          libfreetype-dev libteckit-dev libicu-dev python3-fonttools
          fonts-liberation fonts-urw-base35 libreoffice-writer libreoffice-dev teckit)
for extra in "$@"; do
    case "$extra" in
        # A window manager and X's small tools for the office window tests; a
        # Wayland compositor with its X bridge, Writer's native Wayland (gtk3)
        # plugin and the Wayland clipboard tools, for the Wayland tests;
        # fonts-wine's (3,0) symbol fonts for the font map tests; the
        # accessibility bus and its Python client for the screen reader test;
        # TECkit's own tools (teckit_compile, txtconv), which must take the
        # map editor's files as the program does and convert as --convert.
        test) packages+=(xvfb xauth xdotool dbus x11-utils openbox
                         weston xwayland libreoffice-gtk3 wl-clipboard wayland-utils
                         fonts-wine at-spi2-core python3-pyatspi teckit) ;;
        # The fuzz targets: clang with libFuzzer and the sanitizer runtimes.
        fuzz) packages+=(clang libclang-rt-14-dev) ;;
        # The start-up benchmark watches windows through the X server and its
        # DAMAGE extension, with xcb.
        bench) packages+=(xvfb xauth dbus libxcb1-dev libxcb-damage0-dev) ;;
        # The Debian package: dpkg-buildpackage with debhelper, rsvg-convert
        # for the icon's PNG sizes, lintian, the desktop entry's and AppStream
        # validators, and mmdebstrap for the clean root it is tried in.
        package) packages+=(build-essential debhelper librsvg2-bin lintian
                            desktop-file-utils appstream mmdebstrap) ;;
        *) echo "deps.sh: unknown set '$extra' (test, fuzz, bench, package)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [[ "$status" == installed ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "Orvalis needs these Debian packages; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"
