#!/usr/bin/python3
"""What a screen reader hears of the keyboard: the real program under Xvfb,
read through the AT-SPI tree. The keys of the export font "Standard Symbols
PS" must be named for what they mean, not for the Latin letters they type.

    keymeanings.py ORVALIS_BINARY

Run it on a session bus and an X display of its own (ctest does).
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

EXPECTED = {
    "GREEK SMALL LETTER ALPHA",  # the 'a' key
    "GREEK SMALL LETTER BETA",   # 'b'
    "GREEK SMALL LETTER THETA",  # 'q'
    "GREEK SMALL LETTER OMEGA",  # 'w'
}
TIMEOUT_S = 60


def find_program(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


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
    with tempfile.TemporaryDirectory() as home:
        config = os.path.join(home, "orvalis")
        os.makedirs(config)
        with open(os.path.join(config, "kvt.ini"), "w") as settings:
            settings.write("[ExportFont]\nFont=Standard Symbols PS\nSize=12\n")
        # A companion that is never there: the program's link gives up at once.
        bin_dir = os.path.join(home, "bin")
        os.makedirs(bin_dir)
        word = os.path.join(bin_dir, "word")
        with open(word, "w") as script:
            script.write("#!/bin/sh\nexit 0\n")
        os.chmod(word, 0o755)
        env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home,
                   PATH=bin_dir + ":/usr/bin:/bin", QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([binary], env=env)
        try:
            names = set()
            deadline = time.monotonic() + TIMEOUT_S
            while time.monotonic() < deadline:
                app = find_program("orvalis")
                if app is not None:
                    # The tree read before the window was made may be cached.
                    app.clear_cache()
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
        finally:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()


if __name__ == "__main__":
    sys.exit(main())
