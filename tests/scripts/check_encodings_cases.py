#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Cases of scripts/check_encodings.py and encodings/make_teckit.py on small
tables of their own, checked against a small vendor-style table: a wrong code is caught, an explained one passes, an explanation
where nothing differs is caught, and make_teckit.py refuses broken tables.

    check_encodings_cases.py path/to/scripts/check_encodings.py path/to/encodings/make_teckit.py
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

MAKE = Path(sys.argv.pop(2)).resolve() if len(sys.argv) > 2 else None
CHECKER = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None

HEADER = """id: case
name: Case
script: Armenian
check: table vendor/case.txt
"""
# The source: the ASCII range on itself and ARMENIAN CAPITAL LETTER AYB on
# 0xB2, written as Unicode's vendor tables are.
SOURCE = "# a vendor table\n" + "".join(f"0x{c:02X}\t0x{c:04X}\t# x\n" for c in range(0x20, 0x7F)) \
    + "0xB2\t0x0531\t# ARMENIAN CAPITAL LETTER AYB\n"
ASCII = "".join(f"0x{c:02X} U+{c:04X}\n" for c in range(0x20, 0x7F))


def run(script, *arguments):
    result = subprocess.run([sys.executable, str(script), *map(str, arguments)],
                            capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout + result.stderr


def table(folder, text):
    path = Path(folder) / "case.enc"
    path.write_text(text, encoding="utf-8")
    return path


class CheckCases(unittest.TestCase):
    def check(self, text):
        with tempfile.TemporaryDirectory() as folder:
            (Path(folder) / "vendor").mkdir()
            (Path(folder) / "vendor" / "case.txt").write_text(SOURCE, encoding="utf-8")
            return run(CHECKER, folder, table(folder, text))

    def test_agreeing_codes_pass(self):
        status, out = self.check(HEADER + "codes:\n" + ASCII + "0xB2 U+0531\n")
        self.assertEqual(status, 0, out)
        self.assertIn("96 codes agree, 0 differ", out)

    def test_wrong_code_is_caught(self):
        status, out = self.check(HEADER + "codes:\n" + ASCII + "0xB2 U+0532\n")
        self.assertEqual(status, 1, out)
        self.assertIn("0xB2: ours U+0532, source U+0531: NOT EXPLAINED", out)

    def test_missing_code_is_a_difference(self):
        status, out = self.check(HEADER + "codes:\n" + ASCII)
        self.assertEqual(status, 1, out)
        self.assertIn("0xB2: ours nothing, source U+0531", out)

    def test_explained_difference_passes(self):
        status, out = self.check(HEADER + "differs: 0xB2 a case of ours\ncodes:\n" + ASCII
                                 + "0xB2 U+0532\n")
        self.assertEqual(status, 0, out)
        self.assertIn("explained: a case of ours", out)

    def test_explanation_without_difference_is_caught(self):
        status, out = self.check(HEADER + "differs: 0xB2 stale\ncodes:\n" + ASCII
                                 + "0xB2 U+0531\n")
        self.assertEqual(status, 1, out)
        self.assertIn("no source differs there", out)


class MakeCases(unittest.TestCase):
    def make(self, text):
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder) / "out.map"
            status, said = run(MAKE, table(folder, text), out)
            return status, said, out.read_text() if out.exists() else ""

    def test_rules_and_passes_in_order(self):
        status, said, source = self.make(
            HEADER + "codes:\n0x41 U+0041 U+0301\nrules:\n; rule one\npass: unicode\n; rule two\n")
        self.assertEqual(status, 0, said)
        self.assertLess(source.index("; rule one"), source.index("0x41 > U+0041 U+0301"))
        self.assertLess(source.index("0x41 > U+0041 U+0301"), source.index("pass(Unicode)"))
        self.assertLess(source.index("pass(Unicode)"), source.index("; rule two"))

    def test_broken_tables_are_refused(self):
        for name, text in {
            "no id": "name: x\nscript: y\ncodes:\n0x41 U+0041\n",
            "code twice": HEADER + "codes:\n0x41 U+0041\n0x41 U+0042\n",
            "bad code line": HEADER + "codes:\n0x4 U+0041\n",
            "unknown key": HEADER + "colour: red\ncodes:\n0x41 U+0041\n",
            "upper-case id": HEADER.replace("id: case", "id: Case") + "codes:\n0x41 U+0041\n",
            "no codes": HEADER + "codes:\n",
        }.items():
            with self.subTest(name):
                status, said, source = self.make(text)
                self.assertNotEqual(status, 0)
                self.assertIn("make_teckit.py:", said)
                self.assertEqual(source, "")


if __name__ == "__main__":
    unittest.main()
