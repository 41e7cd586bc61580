#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every source file of the tree names its licence in its first comment.

A source file is a C++ file (.cpp, .h), a CMake file (CMakeLists.txt,
.cmake), a Python or shell script (.py, .sh) or any other file that starts
with "#!". Its first line, or the first after the "#!" line, must be the
licence line as a comment of its language:

    // SPDX-License-Identifier: GPL-3.0-or-later     (C++)
    # SPDX-License-Identifier: GPL-3.0-or-later      (the others)

    spdx.py ROOT          lists the files without it; status 1 if there are any
    spdx.py --fix ROOT    puts the line in where it is missing

The files are the ones git knows under ROOT (and new ones it does not
ignore); outside a git tree, every file but the build folders' and .git.
"""
import subprocess
import sys
from pathlib import Path

IDENTIFIER = "SPDX-License-Identifier: GPL-3.0-or-later"
CPP = {".cpp", ".h", ".hpp", ".cc", ".c"}
HASH = {".py", ".sh", ".cmake"}


def files(root):
    try:
        listed = subprocess.run(
            ["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            capture_output=True, check=True).stdout.decode().split("\0")
        paths = [root / name for name in listed if name]
    except (OSError, subprocess.CalledProcessError):
        paths = [p for p in root.rglob("*")
                 if not any(part == ".git" or part.startswith("build") for part in
                            p.relative_to(root).parts[:-1])]
    return sorted(p for p in paths if p.is_file() and not p.is_symlink())


def comment_of(path, first_line):
    """The comment lead of the file's language, or None for no source file."""
    if path.suffix in CPP:
        return "//"
    if path.suffix in HASH or path.name == "CMakeLists.txt" or first_line.startswith(b"#!"):
        return "#"
    return None


def licence_line(path):
    """(comment lead, index where the line belongs, whether it is there), or
    None for a file that is no source file."""
    data = path.read_bytes()
    lines = data.split(b"\n")
    lead = comment_of(path, lines[0])
    if lead is None:
        return None
    at = 1 if lines[0].startswith(b"#!") else 0
    wanted = f"{lead} {IDENTIFIER}".encode()
    there = at < len(lines) and lines[at].rstrip(b"\r") == wanted
    return lead, at, there


def fix(path, lead, at):
    lines = path.read_bytes().split(b"\n")
    line = f"{lead} {IDENTIFIER}".encode()
    rest = lines[at:]
    # A comment that opens the file takes the line as its first; code that
    # opens it is kept apart from the line by a blank one.
    follows_comment = bool(rest) and (rest[0].startswith(lead.encode()) or rest[0] == b"")
    insert = [line] if follows_comment or not rest or rest == [b""] else [line, b""]
    path.write_bytes(b"\n".join(lines[:at] + insert + rest))


def main(argv):
    fixing = "--fix" in argv
    args = [a for a in argv if a != "--fix"]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        print("usage: spdx.py [--fix] ROOT", file=sys.stderr)
        return 2
    root = Path(args[0]).resolve()
    missing = []
    for path in files(root):
        found = licence_line(path)
        if found is None or found[2]:
            continue
        if fixing:
            fix(path, found[0], found[1])
        else:
            missing.append(path.relative_to(root).as_posix())
    for name in missing:
        print(f"{name}: no '{IDENTIFIER}' line opening its first comment")
    if missing:
        print(f"{len(missing)} source files without the licence line "
              f"(scripts/spdx.py --fix puts it in)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
