// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/fontmap.h"

#include <QString>

// What the program makes of accents, in a code's meaning (its Unicode text)
// and in a font's glyphs. Two questions, with two answers on purpose:
// whether a meaning is drawn over a dotted circle asks about its first
// character and takes every kind of combining mark, since any of them
// would join the text before it; whether a meaning suits a glyph that has
// no advance asks about every character and takes only the marks that need
// no room of their own.
namespace Accents {

// The meaning starts with a combining mark of any kind (general category
// Mn, Mc or Me), so that it is shown on a dotted circle, as character
// charts show it, and not on whatever text comes before it.
bool startsWithMark(const QString& meaning);

// The meaning as it is shown: after U+25CC DOTTED CIRCLE when it starts
// with a mark, as it is otherwise (empty stays empty).
QString shown(const QString& meaning);

// The meaning is one or more combining marks that take no advance (Mn or
// Me), and so what a glyph that draws nothing of its own width can stand
// for. A spacing combining mark (Mc) takes its own width, so it is none.
bool isNonSpacing(const QString& meaning);

// What is to be checked about a code's meaning: a glyph without advance (an
// accent) with no meaning ("accent without a meaning"), or with a meaning
// that is not all non-spacing marks ("accent, but no combining mark").
// Empty when all is well, and for a code without a glyph or one that takes
// room.
QString warning(const FontFace::Glyph& glyph, const FontMap::Meaning& meaning);
QString warning(const FontMap& map, uchar code);

} // namespace Accents
