// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QChar>
#include <QFont>
#include <QString>

class QPainter;
class QPointF;
class QRectF;
class QStyleOptionViewItem;

// Single glyphs drawn through the font's own character map, where Qt's text
// drawing would show something else: characters that Qt's text layout hides
// whatever glyph the font has for them, and the faces of the keys and of the
// code cells (see Face).
//
// Qt lays out U+00AD (the soft hyphen) with no width and shows it only at a
// line break. A display font may put any glyph on that code (Standard Symbols
// PS has an arrow there), and the program must show and measure it like any
// other glyph; these functions reach the glyph through the font's own
// character map.
namespace GlyphPainter {

bool isHidden(QChar c);

// The advance of the font's glyph for the character; 0 where it has none.
qreal advance(const QFont& font, QChar c);
// Draws the font's glyph for the character with its origin at the baseline
// point, in the painter's pen colour.
void draw(QPainter* painter, const QFont& font, QChar c, const QPointF& baseline);
// The same, centred in the rectangle as a one-character caption is.
void drawCentred(QPainter* painter, const QFont& font, QChar c, const QRectF& rect);

// How a key face or a code cell shows its one character, centred in rect as
// Qt's text drawing centres a caption, where bounds is what of the face can
// be seen (a key's whole face, beyond the contents rect the caption is
// centred in). Qt's text drawing is right for most (Text), but hides a hidden
// character, fills a glyph the font lacks from another font or draws the
// font's box for it, hangs a glyph without width of its own (an accent) off
// to one side, and puts a glyph whose ink lies far from its origin and
// baseline (Standard Symbols PS's radical extender, above the ascent and
// beyond the advance) partly or wholly outside the face, which then looks
// blank or cut. The others are drawn by drawFace.
enum class Face { Text, Hidden, Missing, ZeroWidth, Outside };
Face faceOf(const QFont& font, QChar c, const QRectF& rect, const QRectF& bounds);
inline Face faceOf(const QFont& font, QChar c, const QRectF& rect)
{
    return faceOf(font, c, rect, rect);
}
// Draws a face of the last four kinds centred in the rectangle, in the
// painter's pen colour: a hidden character by its glyph; a missing one as a
// faint mark alone, so that the face reads as empty; a zero-width glyph by
// its ink, centred over a faint dotted circle; a glyph outside the face by
// its ink, whole, centred in rect and shrunk to fit where it is larger.
void drawFace(QPainter* painter, const QFont& font, QChar c, const QRectF& rect,
              const QRectF& bounds);
inline void drawFace(QPainter* painter, const QFont& font, QChar c, const QRectF& rect)
{
    drawFace(painter, font, c, rect, rect);
}

// An item view's cell showing one character in the font: the cell as the
// style draws it without its text, then the character centred in the text
// colour, by drawFace where faceOf says Qt's text drawing would get it
// wrong, and left to right under any interface direction, so that a bracket
// shows its own glyph, not its mirror. The option is the item's, already
// initialised; a text of other than one character leaves the cell empty.
void drawCell(QPainter* painter, const QStyleOptionViewItem& option, const QFont& font,
              const QString& text);

} // namespace GlyphPainter
