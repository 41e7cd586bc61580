# SPDX-License-Identifier: GPL-3.0-or-later

"""The real program as the screen reader tests start it, and how they find it
on the AT-SPI bus."""
import contextlib
import os
import subprocess
import tempfile

import pyatspi


@contextlib.contextmanager
def running_program(binary, export_font):
    """The program with a settings folder of its own, its export font set, and
    a companion that is never there (the program's link gives up at once);
    ended when the block ends."""
    with tempfile.TemporaryDirectory() as home:
        config = os.path.join(home, "orvalis")
        os.makedirs(config)
        with open(os.path.join(config, "kvt.ini"), "w") as settings:
            settings.write(f"[ExportFont]\nFont={export_font}\nSize=12\n")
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
            yield program
        finally:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()


def find_program(name):
    """The application of that name on the bus, read afresh: a tree read
    before the window was made may still be cached."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            app.clear_cache()
            return app
    return None
