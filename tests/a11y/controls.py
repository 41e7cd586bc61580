#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a screen reader hears of the whole program, and what the keyboard
alone does: the real program under Xvfb, read through the AT-SPI tree and
driven with xdotool. Export font "Standard Symbols PS".

    controls.py ORVALIS_BINARY

Run it on a session bus and an X display of its own (ctest does).
"""
import subprocess
import sys
import time

import pyatspi

from a11ysupport import find_program, running_program

TIMEOUT_S = 30
ALPHA, CAPITAL_BETA = "\u03b1", "\u0392"


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, what, ok, seen=None):
        print(("ok      " if ok else "FAILED  ") + what + ("" if ok else f" (seen {seen!r})"))
        if ok:
            self.passed += 1
        else:
            self.failed += 1


def nodes(node, depth=0):
    """Every node below, less the items of the lists (the font lists and the
    256 codes), which are looked at by index."""
    if node is None or depth > 14:
        return
    yield node
    try:
        if node.getRole() == pyatspi.ROLE_LIST:
            return
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # a node that went away while we looked
        return
    for child in children:
        yield from nodes(child, depth + 1)


def named(app, role, name):
    for node in nodes(app):
        try:
            if node.getRole() == role and node.name == name:
                return node
        except Exception:
            pass
    return None


def wait_for(what, timeout=TIMEOUT_S):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = what()
        except Exception:
            found = None
        if found:
            return found
        time.sleep(0.3)
    return None


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=False)
    time.sleep(0.4)


def phrase(app):
    box = named(app, pyatspi.ROLE_TEXT, "Phrase")
    text = box.queryText()
    return text.getText(0, text.characterCount), box.description


def main():
    binary = sys.argv[1]
    checks = Checks()
    with running_program(binary, "Standard Symbols PS"):
        app = wait_for(lambda: find_program("orvalis"))
        checks.check("the program is on the accessibility bus", app is not None)
        if app is None:
            return 1
        # The keys' meanings are out once the first picture is.
        wait_for(lambda: app.clear_cache() or
                 named(app, pyatspi.ROLE_PUSH_BUTTON, "GREEK SMALL LETTER ALPHA"))
        for name in ("Export Phrase To Word Processor", "Clear Edit Box",
                     "Link To Word Processor", "Show Extended Character Set",
                     "Orvalis Help", "Exit Orvalis",
                     "GREEK SMALL LETTER ALPHA", "GREEK SMALL LETTER BETA",
                     "GREEK SMALL LETTER THETA", "GREEK SMALL LETTER OMEGA",
                     "Backspace (not used)", "Tab (not used)", "Enter (not used)",
                     "Shift (not used)"):
            checks.check(f"push button {name!r}",
                         named(app, pyatspi.ROLE_PUSH_BUTTON, name) is not None)
        checks.check("text 'Screen Font Size'",
                     named(app, pyatspi.ROLE_TEXT, "Screen Font Size") is not None)
        spin = named(app, pyatspi.ROLE_SPIN_BUTTON, "Change Screen Font Size")
        checks.check("spin button 'Change Screen Font Size'", spin is not None)
        if spin is not None:
            value = spin.queryValue()
            checks.check("its value is the key face size, 1 to 127",
                         (value.currentValue, value.minimumValue, value.maximumValue)
                         == (12, 1, 127),
                         (value.currentValue, value.minimumValue, value.maximumValue))
            action = spin.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            checks.check("it can be increased and decreased",
                         "Increase" in names and "Decrease" in names, names)
            action.doAction(names.index("Increase"))
            checks.check("increase steps the size",
                         wait_for(lambda: spin.queryValue().currentValue == 13, 5),
                         spin.queryValue().currentValue)
            action.doAction(names.index("Decrease"))
        checks.check("text 'Phrase'", named(app, pyatspi.ROLE_TEXT, "Phrase") is not None)

        # The keyboard alone: Ctrl+X opens the codes, type-ahead finds
        # "B" (code 66, capital beta here), Space sends it, the arrows
        # move on, Return closes the window.
        key("ctrl+x")
        dialog = wait_for(lambda: named(app, pyatspi.ROLE_DIALOG, "Extended Character Set"))
        checks.check("Ctrl+X opens the extended window", dialog is not None)
        if dialog is None:
            return 1
        # The window's contents reach the bus after the window itself.
        codes = wait_for(lambda: named(dialog, pyatspi.ROLE_LIST, "Character codes"), 5)
        wait_for(lambda: codes is not None and codes.childCount == 256, 5)
        checks.check("list 'Character codes' of 256 items",
                     codes is not None and codes.childCount == 256,
                     codes and codes.childCount)
        checks.check("code 98 is named for its meaning",
                     codes.getChildAtIndex(98).name == "GREEK SMALL LETTER BETA",
                     codes.getChildAtIndex(98).name)
        checks.check("the preview reads what A means",
                     wait_for(lambda: named(dialog, pyatspi.ROLE_LABEL,
                                            "GREEK CAPITAL LETTER ALPHA"), 5)
                     is not None)
        checks.check("label 'Ascii Value'",
                     wait_for(lambda: named(dialog, pyatspi.ROLE_LABEL, "Ascii Value"), 5)
                     is not None)
        checks.check("the value panel reads 65",
                     wait_for(lambda: named(dialog, pyatspi.ROLE_LABEL, "65"), 5) is not None)
        key("b")
        checks.check("type-ahead shows B's code in the value panel",
                     wait_for(lambda: named(dialog, pyatspi.ROLE_LABEL, "66"), 5)
                     is not None)
        checks.check("and its meaning in the preview",
                     wait_for(lambda: named(dialog, pyatspi.ROLE_LABEL,
                                            "GREEK CAPITAL LETTER BETA"), 5)
                     is not None)
        key("space")
        key("Down")
        checks.check("the arrows move the selection, the preview follows",
                     wait_for(lambda: named(dialog, pyatspi.ROLE_LABEL, "67"), 5)
                     is not None)
        # A screen reader's press on an item sends it too.
        item = codes.getChildAtIndex(97)
        action = item.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        checks.check("an item's first action is Press", names[:1] == ["Press"], names)
        action.doAction(0)
        # The press has been taken once its code is in the phrase.
        wait_for(lambda: phrase(app)[0] == "Ba", 5)
        key("Return")
        checks.check("Return closes the window",
                     wait_for(lambda: not dialog.getState().contains(
                         pyatspi.STATE_SHOWING), 5))
        text, meaning = wait_for(lambda: phrase(app)[1] and phrase(app), 5) or phrase(app)
        checks.check("the phrase holds the two codes sent", text == "Ba", text)
        checks.check("its description says what they mean",
                     meaning == CAPITAL_BETA + ALPHA, meaning)
        print(f"{checks.passed} passed, {checks.failed} failed")
        return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
