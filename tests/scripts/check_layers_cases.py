#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Cases of scripts/check_layers.py on small source trees of its own.

Two headers of one name in two layers must be told apart by their paths:
a layer that includes the one above it is caught even when the one below has
a header of the same name.

    check_layers_cases.py path/to/check_layers.py
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None


def check(files):
    """Runs the checker on a tree of the given files; its problems and status."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, str(CHECKER), root], capture_output=True,
                             text=True, timeout=60)
        return run.stdout.splitlines()[:-1], run.returncode


class Cases(unittest.TestCase):
    def test_same_name_below_is_allowed(self):
        problems, status = check({
            "platform/core/names.h": "#pragma once\n",
            "Board/names.h": "#pragma once\n",
            "Board/board.cpp": '#include "platform/core/names.h"\n#include "Board/names.h"\n',
        })
        self.assertEqual(problems, [])
        self.assertEqual(status, 0)

    def test_same_name_above_is_caught(self):
        problems, status = check({
            "platform/core/names.h": "#pragma once\n",
            "Board/names.h": "#pragma once\n",
            "platform/core/core.cpp": '#include "Board/names.h"\n',
        })
        self.assertEqual(problems, ["platform/core/core.cpp includes Board/names.h (Board/), "
                                    "which platform/core/ may not use"])
        self.assertEqual(status, 1)

    def test_header_without_folder_is_caught(self):
        problems, status = check({
            "meaning/fontmap.h": "#pragma once\n",
            "Ext/ext.cpp": '#include "fontmap.h"\n#include "ui_ext.h"\n',
        })
        self.assertEqual(problems, ["Ext/ext.cpp includes fontmap.h without its folder"])
        self.assertEqual(status, 1)

    def test_cycle_between_units_is_caught(self):
        problems, status = check({
            "meaning/a.h": '#pragma once\n#include "meaning/b.h"\n',
            "meaning/b.h": '#pragma once\n#include "meaning/a.h"\n',
        })
        self.assertEqual(problems, ["include cycle: meaning/a -> meaning/b -> meaning/a"])
        self.assertEqual(status, 1)


if __name__ == "__main__":
    unittest.main()
