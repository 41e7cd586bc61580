// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

// The edit operations the phrase rules are written against, on the phrase as
// bytes. The real phrase box implements them; the rules can be run and tested
// against any other implementation.
class PhraseEdit {
public:
    virtual ~PhraseEdit() = default;

    // Index of the selection's start (0 is before the first character).
    virtual int selStart() const = 0;
    // No selection; the caret at index n, kept within the text.
    virtual void setSelStart(int n) = 0;
    // Selects n characters from the current selection start.
    virtual void setSelLength(int n) = 0;
    // The selected characters, at most 255.
    virtual QByteArray selText() const = 0;
    // Replaces the selection (or inserts at the caret); the caret then stands
    // after the new text. The text ends at its first zero byte, so code 0
    // inserts nothing.
    virtual void setSelText(const QByteArray& text) = 0;
    // The caret's x in the box's client coordinates.
    virtual int caretX() const = 0;
    // The index of the (laid out) line holding the selection's start.
    virtual int lineFromChar() const = 0;
    // Line i takes the text of line j and line j that of line i, each by
    // selecting the line's text and replacing it: the caret ends after the new
    // text of line j.
    virtual void exchangeLines(int i, int j) = 0;

    virtual QByteArray text() const = 0;
    virtual void clear() = 0;
};
