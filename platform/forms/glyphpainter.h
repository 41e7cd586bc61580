#pragma once

#include <QChar>
#include <QFont>

class QPainter;
class QPointF;
class QRectF;

// Characters that Qt's text layout hides whatever glyph the font has for
// them, drawn by their glyph instead.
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

} // namespace GlyphPainter
