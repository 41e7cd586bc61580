// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

class PhraseEdit;

// How characters enter the phrase, left to right or right to left.
//
// Right to left the phrase is stored in visual order: each new character goes
// in at the caret and the caret steps back over it, so it ends up left of the
// one typed before. A character whose advance width is zero (a non-spacing
// accent) leaves the caret's x unchanged by that step; switchAccent then moves
// it behind the character typed before it, the order the two get when typed
// left to right.
class PhraseRules {
public:
    // The caret's x just before a character goes in and just after it went in
    // and the caret was placed. Shared by the key clicks and the physical
    // keyboard; only switchAccent compares them.
    qint16 caretXBefore = 0;
    qint16 caretXAfter = 0;
    // The line that held the caret when Enter went down right to left.
    qint16 enterLine = 0;

    // Takes both caret readings around the insertion and, right to left,
    // reorders a zero-width character.
    void addCharacter(PhraseEdit& edit, uchar code, bool rightToLeft);
    void switchAccent(PhraseEdit& edit);
    // A space is never reordered and takes no caret readings.
    void addSpace(PhraseEdit& edit, bool rightToLeft);

    // The physical keyboard right to left. The phrase is read from the right
    // margin leftwards, so what stands right of the caret comes before it in
    // reading order. Key down runs before the box processes the key (a
    // virtual-key code, which it may change): Backspace and Delete first step
    // the caret so that they remove the neighbour in reading order, Home and
    // End trade places, Delete at the very start does nothing, and Enter
    // notes its line. Key up steps back over the character just typed and
    // reorders it if it is an accent, for every key that is no editing or
    // navigation key; after Enter the two halves of the split line trade
    // places, so the part read first stays on top.
    void rightToLeftKeyDown(PhraseEdit& edit, quint16& key);
    void rightToLeftKeyUp(PhraseEdit& edit, quint16& key);
};
