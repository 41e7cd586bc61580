#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the encoding library's tables against the facts of their sources.
#
#   scripts/check_encodings.py SOURCES [TABLE.enc ...]
#
# SOURCES is a folder holding the public tables the "check:" lines name,
# each under a folder named after its origin (wsresources/ for the
# collection of legacy-font maps, unicode/ for Unicode's vendor tables...).
# They are fetched by hand, never committed; see encodings/README.md. With no
# tables given, every table of encodings/ is checked.
#
# A table's "check:" lines say how its source is read:
#   check: teckit PATH   a TECkit map (.map, compiled here, or .tec), each
#                        code 0x20-0xFF converted alone with txtconv
#   check: iconv NAME    glibc's iconv from the charset NAME, code by code
#   check: table PATH    two hex columns, "0xXX 0xYYYY[+0xZZZZ]", as Unicode's
#                        and Apple's vendor tables are written
# Code by code, from 0x20 to 0xFF, our characters and each source's are
# compared after NFC. Every difference must be explained by a "differs: 0xXX
# why" line of the table; the report lists all of them, and the check fails
# on any that is not explained, or on an explanation with no difference.
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "encodings"))
from make_teckit import read_table, TableError  # noqa: E402

CODES = [c for c in range(0x20, 0x100) if c != 0x7F]


def nfc(points):
    return unicodedata.normalize("NFC", "".join(chr(p) for p in points))


def show(text):
    return " ".join(f"U+{ord(c):04X}" for c in text) if text else "nothing"


def read_teckit(path):
    with tempfile.TemporaryDirectory() as work:
        table = path
        if path.lower().endswith(".map"):
            table = os.path.join(work, "source.tec")
            run = subprocess.run(["teckit_compile", path, "-o", table],
                                 capture_output=True, text=True)
            if run.returncode != 0 or not os.path.exists(table):
                raise RuntimeError(f"teckit_compile failed on {path}: {run.stdout}{run.stderr}")
        result = {}
        given, taken = os.path.join(work, "in"), os.path.join(work, "out")
        for code in CODES:
            with open(given, "wb") as f:
                f.write(bytes([code]))
            run = subprocess.run(["txtconv", "-t", table, "-i", given, "-o", taken],
                                 capture_output=True)
            if run.returncode != 0 or not os.path.exists(taken):
                continue
            with open(taken, "rb") as f:
                text = f.read().decode("utf-8", "replace").lstrip("\ufeff")
            os.unlink(taken)
            if text and "\ufffd" not in text:
                result[code] = unicodedata.normalize("NFC", text)
        return result


def read_iconv(charset):
    result = {}
    for code in CODES:
        run = subprocess.run(["iconv", "-f", charset, "-t", "UTF-8"], input=bytes([code]),
                             capture_output=True)
        if run.returncode == 0 and run.stdout:
            result[code] = unicodedata.normalize("NFC", run.stdout.decode("utf-8"))
    return result


LINE = re.compile(r"^\s*0x([0-9A-Fa-f]{2})\s+((?:<[^>]*>\+?)?0x[0-9A-Fa-f]{4,6}(?:\+0x[0-9A-Fa-f]{4,6})*)")


def read_two_columns(path):
    result = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if not m:
                continue
            code = int(m.group(1), 16)
            points = [int(p, 16) for p in re.findall(r"0x([0-9A-Fa-f]{4,6})", m.group(2))]
            result[code] = nfc(points)
    return result


def is_control(text):
    return all(unicodedata.category(c) == "Cc" for c in text)


def read_source(kind, argument, sources):
    """The source's text per code; a control character (the C1 codes a
    charmap passes through) is no character."""
    if kind == "teckit":
        result = read_teckit(os.path.join(sources, argument))
    elif kind == "iconv":
        result = read_iconv(argument)
    elif kind == "table":
        result = read_two_columns(os.path.join(sources, argument))
    else:
        raise RuntimeError(f"unknown check kind '{kind}'")
    return {code: text for code, text in result.items() if not is_control(text)}


def explanations(path):
    said = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^differs:\s*0x([0-9A-Fa-f]{2})\s+(.*)$", line.strip())
            if m:
                said[int(m.group(1), 16)] = m.group(2)
    return said


def check(path, sources, out):
    table = read_table(path)
    checks = table.get("check", [])
    if not checks:
        out.append(f"{table['id']}: no check line")
        return False
    ours = {c: nfc(p) for c, p in table["codes"].items()}
    said = explanations(path)
    ok = True
    differing = set()
    for line in checks:
        kind, _, argument = line.partition(" ")
        if kind == "none":
            out.append(f"{table['id']}: not checked: {argument}")
            continue
        try:
            theirs = read_source(kind, argument.strip(), sources)
        except (RuntimeError, OSError) as e:
            out.append(f"{table['id']}: {kind} {argument}: cannot read: {e}")
            ok = False
            continue
        agree = 0
        lines = []
        for code in CODES:
            a, b = ours.get(code, ""), theirs.get(code, "")
            if a == b:
                if a:
                    agree += 1
                continue
            differing.add(code)
            why = said.get(code)
            mark = "explained" if why else "NOT EXPLAINED"
            lines.append(f"  0x{code:02X}: ours {show(a)}, source {show(b)}: {mark}"
                         + (f": {why}" if why else ""))
            ok = ok and bool(why)
        out.append(f"{table['id']}: {kind} {argument.strip()}: {agree} codes agree, "
                   f"{len(lines)} differ")
        out += lines
    for code in sorted(set(said) - differing):
        out.append(f"  0x{code:02X}: explained, but no source differs there")
        ok = False
    return ok


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: check_encodings.py SOURCES [TABLE.enc ...]")
    sources = sys.argv[1]
    tables = sys.argv[2:] or sorted(
        os.path.join(HERE, "..", "encodings", f)
        for f in os.listdir(os.path.join(HERE, "..", "encodings")) if f.endswith(".enc"))
    out = []
    failed = []
    for path in tables:
        try:
            if not check(path, sources, out):
                failed.append(os.path.basename(path))
        except (TableError, OSError) as e:
            out.append(f"{os.path.basename(path)}: {e}")
            failed.append(os.path.basename(path))
    print("\n".join(out))
    if failed:
        print(f"\n{len(failed)} of {len(tables)} tables have unexplained differences: "
              + ", ".join(failed))
        return 1
    print(f"\nAll {len(tables)} tables agree with their sources, every difference explained.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
