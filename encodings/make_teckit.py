#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Turns one of the library's encoding tables (<id>.enc, see README.md) into
# a TECkit mapping source that teckit_compile takes.
#
#   make_teckit.py TABLE.enc OUT.map
#
# The table's codes become the byte-to-Unicode pass, one one-way rule per
# code; its "rules:" lines are put in that pass before them (contextual byte
# rules and the classes they use), and each "pass: unicode" section becomes a
# Unicode pass of its own after it, in the order written.
import re
import sys

HEADER_KEYS = {"id", "name", "script", "aliases", "source", "licence", "check", "differs"}
LIST_KEYS = {"source", "check", "differs"}
CODE_LINE = re.compile(r"^0x([0-9A-Fa-f]{2})\s+((?:U\+[0-9A-Fa-f]{4,6}\s*)+)(?:#.*)?$")


class TableError(Exception):
    pass


def read_table(path):
    """The table as a dict: header keys (lists for source and aliases), codes
    {byte: [code points]}, rules [lines], passes [[lines]]."""
    table = {"source": [], "check": [], "differs": [], "aliases": [], "codes": {}, "rules": [],
             "passes": []}
    section = "header"
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            stripped = line.strip()
            where = f"{path}:{number}"
            if stripped == "codes:":
                section = "codes"
                continue
            if stripped == "rules:":
                section = "rules"
                continue
            if stripped.startswith("pass:"):
                kind = stripped[5:].strip()
                if kind != "unicode":
                    raise TableError(f"{where}: only 'pass: unicode' is known, not '{kind}'")
                section = "pass"
                table["passes"].append([])
                continue
            if section == "header":
                if not stripped or stripped.startswith("#"):
                    continue
                key, sep, value = stripped.partition(":")
                key = key.strip()
                if not sep or key not in HEADER_KEYS:
                    raise TableError(f"{where}: not a header line: {stripped}")
                value = value.strip()
                if key in LIST_KEYS:
                    table[key].append(value)
                elif key == "aliases":
                    table["aliases"] += [a.strip() for a in value.split("|") if a.strip()]
                elif key in table:
                    raise TableError(f"{where}: '{key}' given twice")
                else:
                    table[key] = value
            elif section == "codes":
                if not stripped or stripped.startswith("#"):
                    continue
                m = CODE_LINE.match(stripped)
                if not m:
                    raise TableError(f"{where}: not a code line: {stripped}")
                code = int(m.group(1), 16)
                if code in table["codes"]:
                    raise TableError(f"{where}: code 0x{code:02X} given twice")
                points = [int(p[2:], 16) for p in m.group(2).split()]
                table["codes"][code] = points
            elif section == "rules":
                table["rules"].append(line)
            else:
                table["passes"][-1].append(line)
    for key in ("id", "name", "script"):
        if key not in table:
            raise TableError(f"{path}: no '{key}:' line")
    if not re.fullmatch(r"[a-z0-9][a-z0-9-]*", table["id"]):
        raise TableError(f"{path}: the id '{table['id']}' is not lower-case letters, digits and hyphens")
    if not table["codes"]:
        raise TableError(f"{path}: no codes")
    return table


def teckit_source(table):
    out = [
        "; Made by make_teckit.py from the library's table; edit the table, not this.",
        f'EncodingName "orvalis-{table["id"]}"',
        f'DescriptiveName "{table["name"]}"',
        f'LHSName "{table["id"]}"',
        'RHSName "UNICODE"',
        "",
        "pass(Byte_Unicode)",
    ]
    out += table["rules"]
    for code in sorted(table["codes"]):
        points = " ".join(f"U+{p:04X}" for p in table["codes"][code])
        out.append(f"0x{code:02X} > {points}")
    for lines in table["passes"]:
        out += ["", "pass(Unicode)"] + lines
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_teckit.py TABLE.enc OUT.map")
    try:
        table = read_table(sys.argv[1])
    except (TableError, OSError, UnicodeDecodeError) as e:
        sys.exit(f"make_teckit.py: {e}")
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(teckit_source(table))


if __name__ == "__main__":
    main()
