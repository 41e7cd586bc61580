// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/fontmap.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The words the windows show for a code's meaning: the tooltip of a key or
// of a code in the code window, and the accessible name and description a
// screen reader says. The glyph itself is the window's to draw.
namespace MeaningText {

// The code in decimal and hex; the meaning with its code points and their
// Unicode names; its source ("your map SGreek.map", "the encoding SGreek,
// recognised by name", "the font's glyph names", "presumed from the font's
// Latin names", "unknown"); the map's other
// forms; a blank glyph said so; the map's error; the library's encodings
// that the family's name fits when it fits several, of which none is taken.
// Plain text, one item a line.
QString toolTip(const FontMap& map, uchar code);

// The meaning's names ("GREEK SMALL LETTER ALPHA"), or what is known
// instead ("unknown code 97").
QString accessibleName(const FontMap& map, uchar code);

// The tooltip without its first line, which the accessible name says.
QString accessibleDescription(const FontMap& map, uchar code);

// Where the meaning came from, as the tooltip says it.
QString sourceText(const FontMap& map, uchar code);

// What a phrase of the family's codes says, as a screen reader should read
// it: the text Copy as Unicode gives for it (UnicodeText: a right-to-left
// phrase in reading order, the map's contextual rules applied), with
// presumed Latin meanings taken, and U+FFFD where a code has no meaning
// instead of the private-use character that stands for it there.
QString phraseMeaning(const std::shared_ptr<const FontMap>& map, const QByteArray& phrase,
                      bool rightToLeft);

} // namespace MeaningText
