// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

// A right-to-left phrase is kept in display order: its first code is the
// leftmost on screen, each typed character lands left of the one before, and
// a zero-width accent follows the letter it sits on. Unicode text is kept in
// reading order and shown by the bidirectional algorithm. This is the step
// between the two, one line at a time, done with ICU's inverse algorithm
// (the "inverse like direct" mode, in a right-to-left paragraph, with marks
// inserted where the order cannot come back without one).
//
// It works on units: one unit per code of the line, carrying the code's
// Unicode text. An accent unit stays behind the unit before it whatever its
// text, so that a code whose meaning is not a combining mark still keeps to
// its letter; an accent that starts a line, with no letter before it, is
// ordered as a character of its own.
namespace ReadingOrder {

struct Unit {
    QString text;        // what the code stands for (may be several code points)
    bool accent = false; // a zero-width glyph, belonging to the unit before it
};

// One step of the reading order: a unit of the line, or a directional mark.
struct Step {
    int unit = -1;         // index into the line, -1 for a mark
    char16_t mark = 0;     // U+200E or U+200F where unit is -1
    bool mirrored = false; // the unit's text is to be mirrored ('(' for ')')
};

// The order in which to read a line given in display order.
QList<Step> ofLine(const QList<Unit>& line);

// The steps applied: the units' texts in reading order, mirrored where the
// step says, marks included.
QString apply(const QList<Unit>& line, const QList<Step>& steps);

// Whether a unit of this text is read right to left in any line that holds
// no left-to-right letter and no digit: a right-to-left letter, a space, a
// punctuation mark, a combining mark. In a line of such units alone, every
// unit sits at the paragraph's level, so the line reads as it is shown,
// backwards, with each accent after its letter and brackets mirrored; that
// needs no further look at the line.
bool readsRightToLeftAlone(const QString& text);

// A line of plain Unicode text in display order (every combining mark an
// accent on the character before it) in reading order.
QString ofText(const QString& displayed);

// What the bidirectional algorithm shows of a line in reading order, in a
// right-to-left paragraph: the display order again, marks removed.
QString displayed(const QString& reading);

} // namespace ReadingOrder
