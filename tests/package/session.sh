#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The user's session in the clean root (tests/package/inroot.sh starts it
# under Xvfb and dbus-run-session): the installed program is started as from
# its desktop entry, and must start its companion, which owns the Winword
# name on the session bus, open its help file, and exit on Exit.
#
#   session.sh FOLDER (for the program's output and the screenshot; the
#   X server keeps its screen in FOLDER/fb)
set -eu
results=$1
fail() {
    echo "FAILED: $*" >&2
    [ -z "${program:-}" ] || kill "$program" 2>/dev/null || true
    exit 1
}

# The desktop entry's command, found on PATH as a desktop would, started as
# a Wayland desktop with Xwayland starts it: Qt tries its Wayland plugin
# first, which is not installed (the package only recommends it), and must
# then show the window on the X server, here Xvfb standing in for Xwayland.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/orvalis.desktop)
env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 \
    $command >"$results/orvalis.log" 2>&1 &
program=$!

main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Orvalis 2\.0$' | head -n 1)
[ -n "$main" ] || fail "the main window did not appear"
echo "main window $main"
# Qt says so when it looks for the plugin and finds none.
grep -q 'Could not find the Qt platform plugin "wayland"' "$results/orvalis.log" ||
    fail "Qt did not look for its Wayland plugin first"

# The companion takes the name once the program's first show opened the link.
owner=
for _ in $(seq 100); do
    owner=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
        string:org.orvalis.DDE.Winword 2>/dev/null | awk '{print $2}') && [ -n "$owner" ] && break
    sleep 0.2
done
[ -n "$owner" ] || fail "nobody owns org.orvalis.DDE.Winword"
companion=$(readlink "/proc/$owner/exe")
echo "org.orvalis.DDE.Winword is owned by $owner, $companion"
[ "$companion" = /usr/libexec/orvalis/word ] || fail "the name's owner is $companion"

# Help, Orvalis Help: the viewer's caption names the page it shows, which
# only a help file that was found and read has.
xdotool windowfocus --sync "$main"
xdotool key alt+h
# The Help menu is open once the program shows a window besides the main one.
menu=
for _ in $(seq 100); do
    menu=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -vx "$main" | head -n 1)
    [ -z "$menu" ] || break
    sleep 0.1
done
[ -n "$menu" ] || fail "the Help menu did not open"
xdotool key o
help=$(timeout 20 xdotool search --sync --onlyvisible --name '^Orvalis Help - ' | head -n 1)
[ -n "$help" ] || fail "no help window with a page"
# The caption may name its page a moment after the window shows.
title=
for _ in $(seq 50); do
    title=$(xdotool getwindowname "$help")
    [ "$title" != "Orvalis Help - Contents" ] || break
    sleep 0.1
done
echo "help window: $title"
[ "$title" = "Orvalis Help - Contents" ] || fail "the help shows '$title'"
sleep 0.5
cp "$results/fb/Xvfb_screen0" "$results/screen.xwd"

# Exit, on the menu bar, writes the settings and ends the program.
xdotool windowfocus --sync "$main"
xdotool key alt+x
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$program" 2>/dev/null || fail "the program did not exit on Exit"
wait "$program" || fail "the program exited with status $?"
program=
echo "the program exited"
