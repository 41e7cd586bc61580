#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs as root inside a clean Debian 12 root (scripts/check_package.sh makes
# it): installs the package with apt, runs it as a user would, and removes
# it again. Each step says what it checks; the first that fails stops it.
#
#   inroot.sh PACKAGE.deb RESULTS-FOLDER
set -eu
deb=$1
results=$2
mkdir -p "$results"
user=tester
home=/home/$user

step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Every file and folder of the root, less what is no file of the system's:
# the kernel's and the devices' folders, what lives only while it runs, and
# apt's and dpkg's own state, caches and logs.
snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
        -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache/apt \
        -o -path /var/cache/debconf -o -path /var/cache/ldconfig -o -path /var/log \) -prune \
        -o -print | LC_ALL=C sort
}

export DEBIAN_FRONTEND=noninteractive
useradd --create-home --shell /bin/sh "$user"

step "apt installs the package and what it depends on, from the mirror"
# Without recommends: the package's own dependencies must be enough for all
# that follows; Writer, its one recommendation, is not needed to run.
apt-get install -y -q --no-install-recommends "$deb"
dpkg-query -W -f='${Version}\n' orvalis
dpkg-query -L orvalis >"$results/files.txt"
echo "the root now holds $(du -sxm / | cut -f1) MB"

step "Qt's Wayland plugin is only recommended: an X11 machine goes without it"
wayland=$(dpkg-query -W -f='${db:Status-Status}' qt6-wayland 2>/dev/null || true)
[ "$wayland" != installed ] || fail "qt6-wayland came in with the package"
if ls /usr/lib/*/qt6/plugins/platforms/libqwayland* 2>/dev/null; then
    fail "a Wayland platform plugin is installed"
fi
echo "qt6-wayland is not installed"

step "orvalis --version, --help and --help-all answer without a display"
version=$(runuser -u "$user" -- env -u DISPLAY orvalis --version)
echo "$version"
first=$(printf '%s\n' "$version" | head -n 1)
[ "$first" = "orvalis $(dpkg-query -W -f='${Version}' orvalis)" ] || fail "orvalis --version says '$first'"
printf '%s\n' "$version" | grep -q '^License GPLv3+' || fail "orvalis --version names no licence"
runuser -u "$user" -- env -u DISPLAY orvalis --help | grep -q -- '--version' || fail "orvalis --help lists no --version"
runuser -u "$user" -- env -u DISPLAY orvalis --help-all | grep -q -- '^  -platform <NAME>' ||
    fail "orvalis --help-all lists no Qt options"
/usr/libexec/orvalis/word --version
# A help that cannot be written is a failure, not a silent success.
if runuser -u "$user" -- env -u DISPLAY orvalis --help >/dev/full; then
    fail "orvalis --help >/dev/full exits 0"
fi
[ -f /usr/share/doc/orvalis/copyright ] || fail "no copyright file"
grep -q '^License: GPL-3+' /usr/share/doc/orvalis/copyright || fail "the copyright file names no GPL-3+"
man_page=$(dpkg-query -L orvalis | grep '/man1/orvalis.1.gz$') || fail "no manual page"

step "the installed encoding library lists its tables and converts with them"
encodings=$(runuser -u "$user" -- env -u DISPLAY orvalis --list-encodings | wc -l)
echo "$encodings encodings"
[ "$encodings" -ge 40 ] || fail "orvalis --list-encodings lists $encodings encodings"
# SGkClassic is not installed in the root: its encoding is known by its name.
greek=$(printf 'abg' | runuser -u "$user" -- env -u DISPLAY orvalis --convert SGkClassic)
[ "$greek" = "αβγ" ] || fail "orvalis --convert SGkClassic gives '$greek'"

step "purging the package removes every file it brought"
apt-get purge -y -q orvalis
status=$(dpkg-query -W -f='${db:Status-Status}' orvalis 2>/dev/null || true)
[ "$status" = not-installed ] || [ -z "$status" ] || fail "orvalis is still '$status'"
left=$(grep -vx "/\." "$results/files.txt" | while read -r path; do
    if [ -d "$path" ]; then
        # A folder stays only while another package's files are in it.
        if [ -z "$(dpkg-query -S "$path" 2>/dev/null)" ]; then echo "$path"; fi
    elif [ -e "$path" ] || [ -L "$path" ]; then
        echo "$path"
    fi
done)
[ -z "$left" ] || fail "left behind after the purge: $left"
[ ! -e "$man_page" ] || fail "the manual page is still there"

snapshot >"$results/before.txt"

step "the installed program, under X in a Wayland session and a session bus, starts its companion and opens its help"
apt-get install -y -q --no-install-recommends "$deb" >/dev/null
# The user's own folders for what the session writes and for its runtime
# files; Xvfb keeps its screen as a file for the screenshot.
session=/tmp/session
install -d -o "$user" -m 700 "$session" "/tmp/runtime-$user"
install -d -o "$user" "$session/fb"
status=0
runuser -u "$user" -- env HOME="$home" XDG_RUNTIME_DIR="/tmp/runtime-$user" LANG=C.UTF-8 \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24 -fbdir $session/fb" \
    sh "$(dirname "$0")/session.sh" "$session" || status=$?
cp "$session"/*.log "$session"/*.xwd "$results/" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "the session failed"
# Without its bus the companion stops by itself; the program has exited.
for _ in $(seq 50); do
    pgrep -u "$user" >/dev/null || break
    sleep 0.2
done
if pgrep -u "$user" -a; then
    fail "processes of the session are still running"
fi
[ -f "$home/.config/orvalis/kvt.ini" ] || fail "Exit wrote no settings"

step "purging the package leaves nothing behind but the user's settings"
apt-get purge -y -q orvalis >/dev/null
snapshot >"$results/after.txt"
diff "$results/before.txt" "$results/after.txt" >"$results/difference.txt" || true
cat "$results/difference.txt"
settings="^> $home/\.config\$|^> $home/\.config/orvalis\$|^> $home/\.config/orvalis/kvt\.ini\$"
if grep -E '^[<>]' "$results/difference.txt" | grep -Ev "$settings" | grep -q .; then
    fail "the root differs from the one before the install by more than the user's settings"
fi
grep -q "kvt.ini" "$results/difference.txt" || fail "the user's settings are gone"
echo "package check passed"
