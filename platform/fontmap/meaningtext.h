#pragma once

#include "fontmap.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The words the windows show for a code's meaning: the tooltip of a key or
// of a code in the code window, and the accessible name and description a
// screen reader says. The glyph itself is the window's to draw.
namespace MeaningText {

// The code in decimal and hex; the meaning with its code points and their
// Unicode names; its source ("your map SGreek.map", "the font's glyph
// names", "presumed from the font's Latin names", "unknown"); the map's other
// forms; a blank glyph said so; the map's error. Plain text, one item a line.
QString toolTip(const FontMap& map, uchar code);

// The meaning's names ("GREEK SMALL LETTER ALPHA"), or what is known
// instead ("unknown code 97").
QString accessibleName(const FontMap& map, uchar code);

// The tooltip without its first line, which the accessible name says.
QString accessibleDescription(const FontMap& map, uchar code);

// Where the meaning came from, as the tooltip says it.
QString sourceText(const FontMap& map, uchar code);

// What a phrase of the family's codes says, as a screen reader should read
// it: each code's meaning (U+FFFD where it is unknown), the line breaks and
// tabs as they are. A right-to-left phrase is stored in display order, its
// first character leftmost, so each line is read backwards; a code whose glyph
// has no width stays behind the code before it, where right-to-left typing
// puts an accent (after its letter).
QString phraseMeaning(const FontMap& map, const QByteArray& phrase, bool rightToLeft);

// The reading order of one stored right-to-left line: groups of a code and
// the zero-width codes after it, taken from the last group to the first.
QByteArray readingOrder(const QByteArray& line, const std::function<bool(uchar)>& zeroWidth);

} // namespace MeaningText
