#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a screen reader hears of the keyboard: the real program under Xvfb,
read through the AT-SPI tree. The keys of the export font "Standard Symbols
PS" must be named for what they mean, not for the Latin letters they type.

    keymeanings.py ORVALIS_BINARY

Run it on a session bus and an X display of its own (ctest does).
"""
import sys
import time

import pyatspi

from a11ysupport import find_program, running_program

EXPECTED = {
    "GREEK SMALL LETTER ALPHA",  # the 'a' key
    "GREEK SMALL LETTER BETA",   # 'b'
    "GREEK SMALL LETTER THETA",  # 'q'
    "GREEK SMALL LETTER OMEGA",  # 'w'
}
TIMEOUT_S = 60


def button_names(node, found, depth=0):
    if node is None or depth > 12:
        return
    try:
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            found.add(node.name)
        for child in node:
            button_names(child, found, depth + 1)
    except Exception:  # a node that went away while we looked
        pass


def main():
    binary = sys.argv[1]
    with running_program(binary, "Standard Symbols PS"):
        names = set()
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            app = find_program("orvalis")
            if app is not None:
                names = set()
                button_names(app, names)
                if EXPECTED <= names:
                    break
            time.sleep(0.5)
        missing = sorted(EXPECTED - names)
        for name in sorted(EXPECTED):
            print(("ok      " if name not in missing else "MISSING ") + name)
        if missing:
            print("buttons seen:", sorted(n for n in names if n)[:60])
        print(f"{len(EXPECTED) - len(missing)} passed, {len(missing)} failed")
        return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
