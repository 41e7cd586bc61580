#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks that the layers of the sources point one way.

Reads the #include "..." lines of the program's and the companion's sources,
each naming its header by its path from the source root, and fails when a
folder includes a folder it may not use, when a header of ours is named
without its folder, or when units (a header with its source) include each
other in a cycle, directly or round about. Tests, benchmarks and generated files are not layers and are not read.

    scripts/check_layers.py [source root]
"""
import re
import sys
from pathlib import Path

# Each folder and the folders it may include, besides itself. The top is
# app/ (main and the start-up); nothing below includes anything above it.
ALLOWED = {
    "app": {"Board", "About", "Ext", "MapEditor", "platform/core", "platform/conversation",
            "platform/forms", "platform/help", "meaning"},
    "Board": {"About", "Ext", "MapEditor", "platform/core", "platform/conversation",
              "platform/forms", "platform/help", "meaning"},
    "About": {"platform/core", "platform/forms"},
    "Ext": {"platform/core", "platform/forms", "meaning"},
    "MapEditor": {"platform/core", "platform/forms", "meaning"},
    "platform/forms": {"platform/core"},
    "platform/help": {"platform/core", "platform/forms"},
    "meaning": {"platform/core"},
    "platform/conversation": {"platform/core"},
    "platform/core": set(),
    "word": {"platform/core", "platform/conversation"},
    "maphelper": {"platform/core", "meaning"},
}
SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root):
    for folder in ALLOWED:
        for path in sorted((root / folder).glob("*")):
            if path.suffix in SUFFIXES:
                yield folder, path


def layer_of(include):
    """The folder an include names, by its path from the one include root."""
    folder = str(Path(include).parent)
    return folder if folder in ALLOWED else None


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    files = list(sources(root))
    headers = {path.name for _, path in files if path.suffix == ".h"}
    units = {}  # unit -> units it includes
    problems = []
    for folder, path in files:
        unit = f"{folder}/{path.stem}"
        used = units.setdefault(unit, set())
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = layer_of(name)
            if target is None:
                # Generated (ui_*.h, adaptors) or the system's; a header of
                # ours named without its folder hides which layer it is in.
                if "/" not in name and name in headers:
                    problems.append(f"{path.relative_to(root)} includes {name} without its "
                                    f"folder")
                continue
            if not (root / name).is_file():
                problems.append(f"{path.relative_to(root)} includes {name}, which is not there")
                continue
            if target != folder and target not in ALLOWED[folder]:
                problems.append(f"{path.relative_to(root)} includes {name} ({target}/), "
                                f"which {folder}/ may not use")
            other = f"{target}/{Path(name).stem}"
            if other != unit:
                used.add(other)

    # A cycle shows as a unit reached again on the path that left it.
    state = {}

    def visit(unit, path):
        state[unit] = "open"
        for other in sorted(units.get(unit, ())):
            if state.get(other) == "open":
                cycle = path[path.index(other):] + [other]
                problems.append("include cycle: " + " -> ".join(cycle))
            elif other not in state:
                visit(other, path + [other])
        state[unit] = "done"

    for unit in sorted(units):
        if unit not in state:
            visit(unit, [unit])

    for problem in problems:
        print(problem)
    print(f"{len(units)} units in {len(ALLOWED)} folders, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
