#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Cases of scripts/spdx.py on small trees of its own: which files must name
the licence, where the line must stand, and what --fix makes of a file.

    spdx_cases.py path/to/spdx.py
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None
LINE = "SPDX-License-Identifier: GPL-3.0-or-later"


def run(root, *options):
    done = subprocess.run([sys.executable, str(CHECKER), *options, str(root)],
                          capture_output=True, text=True, timeout=60)
    return [line.split(":")[0] for line in done.stdout.splitlines()[:-1]], done.returncode


def tree(files):
    root = tempfile.TemporaryDirectory()
    for name, text in files.items():
        path = Path(root.name) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return root


class Cases(unittest.TestCase):
    def test_which_files_and_where(self):
        files = {
            # Named where they must be.
            "ok/a.cpp": f"// {LINE}\n// The unit.\n#include <x>\n",
            "ok/b.sh": f"#!/bin/sh\n# {LINE}\necho\n",
            "ok/CMakeLists.txt": f"# {LINE}\nproject(x)\n",
            "ok/run": f"#!/usr/bin/env bash\n# {LINE}\ntrue\n",
            # No source files: never looked at.
            "ok/notes.md": "no licence line\n",
            "ok/list.txt": "plain\n",
            # Without the line, or with it in the wrong place or form.
            "bad/a.h": "#pragma once\n// A header.\n",
            "bad/b.py": f"#!/usr/bin/python3\n'''Doc.'''\n# {LINE}\n",
            "bad/c.cmake": f"# {LINE.replace('3.0', '2.0')}\n",
            "bad/d.cpp": f"# {LINE}\n",
            "bad/CMakeLists.txt": "project(y)\n",
            "bad/tool": "#!/bin/sh\necho\n",
        }
        with tree(files) as root:
            missing, status = run(root)
        self.assertEqual(status, 1)
        self.assertEqual(missing, sorted(name for name in files if name.startswith("bad/")))

    def test_a_tree_that_names_it_everywhere_passes(self):
        with tree({"a.cpp": f"// {LINE}\n", "b.sh": f"#!/bin/sh\n# {LINE}\n"}) as root:
            self.assertEqual(run(root), ([], 0))

    def test_fix_puts_the_line_in_and_keeps_the_rest(self):
        files = {
            "header.h": "#pragma once\n\n// A header.\n",
            "commented.cpp": "// What the unit is for.\n#include <x>\n",
            "script.py": "#!/usr/bin/python3\n\"\"\"Doc.\"\"\"\nimport sys\n",
            "CMakeLists.txt": "# The build.\nproject(x)\n",
            "empty.sh": "",
        }
        expected = {
            "header.h": f"// {LINE}\n\n#pragma once\n\n// A header.\n",
            "commented.cpp": f"// {LINE}\n// What the unit is for.\n#include <x>\n",
            "script.py": f"#!/usr/bin/python3\n# {LINE}\n\n\"\"\"Doc.\"\"\"\nimport sys\n",
            "CMakeLists.txt": f"# {LINE}\n# The build.\nproject(x)\n",
            "empty.sh": f"# {LINE}\n",
        }
        with tree(files) as root:
            self.assertEqual(run(root, "--fix")[1], 0)
            got = {name: (Path(root) / name).read_text(encoding="utf-8") for name in files}
            self.assertEqual(run(root), ([], 0))
            # A second fix changes nothing.
            run(root, "--fix")
            again = {name: (Path(root) / name).read_text(encoding="utf-8") for name in files}
        self.assertEqual(got, expected)
        self.assertEqual(again, expected)


if __name__ == "__main__":
    unittest.main()
