// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/glyphpainter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace GlyphPainter {

namespace {

struct Glyph {
    QRawFont font;
    quint32 index = 0;
    qreal advance = 0;
};

Glyph glyphOf(const QFont& font, QChar c)
{
    Glyph glyph{QRawFont::fromFont(font)};
    const QList<quint32> indexes = glyph.font.glyphIndexesForString(QString(c));
    if (indexes.isEmpty() || indexes.first() == 0)
        return glyph;
    glyph.index = indexes.first();
    const QList<QPointF> advances = glyph.font.advancesForGlyphIndexes(indexes);
    glyph.advance = advances.isEmpty() ? 0 : advances.first().x();
    return glyph;
}

void drawGlyph(QPainter* painter, const Glyph& glyph, const QPointF& baseline)
{
    if (glyph.index == 0)
        return;
    QGlyphRun run;
    run.setRawFont(glyph.font);
    run.setGlyphIndexes({glyph.index});
    run.setPositions({QPointF(0, 0)});
    painter->drawGlyphRun(baseline, run);
}

// Where Qt's text drawing puts the glyph's origin when it centres the
// character in the rectangle: the advance centred across, the line (ascent
// and descent) centred down.
QPointF centredBaseline(const Glyph& glyph, const QFont& font, const QRectF& rect)
{
    const QFontMetricsF metrics(font);
    return {rect.center().x() - glyph.advance / 2,
            rect.center().y() - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent()};
}

// How far to move a span along one axis so that it lies in the room.
qreal shiftInto(qreal low, qreal high, qreal roomLow, qreal roomHigh)
{
    if (low < roomLow)
        return roomLow - low;
    return high > roomHigh ? roomHigh - high : 0;
}

// The glyph's ink, whole, inside the rectangle: shrunk about the rectangle's
// centre where it is larger, then moved no further than it must be from
// where Qt would have put it, so that a low glyph stays low and an overbar
// stays on top.
void drawFitted(QPainter* painter, const Glyph& glyph, const QFont& font, const QRectF& rect)
{
    const QPointF baseline = centredBaseline(glyph, font, rect);
    const QRectF ink = glyph.font.boundingRect(glyph.index).translated(baseline);
    const QRectF room = rect.adjusted(1, 1, -1, -1);
    const qreal scale = std::min({qreal(1), room.width() / std::max<qreal>(ink.width(), 1),
                                  room.height() / std::max<qreal>(ink.height(), 1)});
    const QPointF centre = rect.center();
    const QRectF shrunk(centre + (ink.topLeft() - centre) * scale, ink.size() * scale);
    const QPointF shift(shiftInto(shrunk.left(), shrunk.right(), room.left(), room.right()),
                        shiftInto(shrunk.top(), shrunk.bottom(), room.top(), room.bottom()));
    if (scale >= 1) {
        drawGlyph(painter, glyph, baseline + shift);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(centre + shift);
    painter->scale(scale, scale);
    painter->translate(baseline - centre);
    painter->fillPath(glyph.font.pathForGlyph(glyph.index), painter->pen().color());
}

} // namespace

bool isHidden(QChar c)
{
    return c == QChar::SoftHyphen;
}

qreal advance(const QFont& font, QChar c)
{
    return glyphOf(font, c).advance;
}

void draw(QPainter* painter, const QFont& font, QChar c, const QPointF& baseline)
{
    drawGlyph(painter, glyphOf(font, c), baseline);
}

void drawCentred(QPainter* painter, const QFont& font, QChar c, const QRectF& rect)
{
    const Glyph glyph = glyphOf(font, c);
    const qreal height = glyph.font.ascent() + glyph.font.descent();
    const QPointF baseline(rect.center().x() - glyph.advance / 2,
                           rect.center().y() - height / 2 + glyph.font.ascent());
    drawGlyph(painter, glyph, baseline);
}

Face faceOf(const QFont& font, QChar c, const QRectF& rect, const QRectF& bounds)
{
    if (isHidden(c))
        return Face::Hidden;
    const Glyph glyph = glyphOf(font, c);
    if (glyph.index == 0)
        return Face::Missing;
    // A blank of no width (a zero-width space) has nothing to centre.
    if (glyph.advance <= 0 && !glyph.font.pathForGlyph(glyph.index).isEmpty())
        return Face::ZeroWidth;
    // A pixel of slack: our reckoning of Qt's placement may round otherwise.
    const QRectF ink =
        glyph.font.boundingRect(glyph.index).translated(centredBaseline(glyph, font, rect));
    if (!ink.isEmpty() && !bounds.adjusted(-1, -1, 1, 1).contains(ink))
        return Face::Outside;
    return Face::Text;
}

void drawFace(QPainter* painter, const QFont& font, QChar c, const QRectF& rect,
              const QRectF& bounds)
{
    const Glyph glyph = glyphOf(font, c);
    const QPointF centre = rect.center();
    QColor faint = painter->pen().color();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    switch (faceOf(font, c, rect, bounds)) {
    case Face::Text:
        break;
    case Face::Outside:
        drawFitted(painter, glyph, font, rect);
        break;
    case Face::Hidden:
        drawCentred(painter, font, c, rect);
        break;
    case Face::Missing: {
        faint.setAlphaF(0.25);
        painter->setPen(QPen(faint, 1, Qt::DotLine));
        const qreal side = std::max<qreal>(4, QFontMetricsF(font).height() / 3);
        painter->drawRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
        break;
    }
    case Face::ZeroWidth: {
        const QRectF ink = glyph.font.pathForGlyph(glyph.index).boundingRect();
        faint.setAlphaF(0.35);
        const QPen pen = painter->pen();
        painter->setPen(QPen(faint, 1, Qt::DotLine));
        const qreal radius = std::max<qreal>(3, QFontMetricsF(font).xHeight() / 2);
        painter->drawEllipse(centre, radius, radius);
        painter->setPen(pen);
        drawGlyph(painter, glyph, centre - ink.center());
        break;
    }
    }
    painter->restore();
}

} // namespace GlyphPainter

void GlyphPainter::drawCell(QPainter* painter, const QStyleOptionViewItem& option,
                            const QFont& font, const QString& text)
{
    // The style is called directly: QStyledItemDelegate::paint would fill
    // the text in again from the index.
    QStyleOptionViewItem plain = option;
    plain.text.clear();
    plain.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = plain.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    if (text.size() != 1)
        return;
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (faceOf(font, text.at(0), option.rect) == Face::Text) {
        // The code's own glyph: right to left, Qt would mirror a bracket.
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->setFont(font);
        painter->drawText(option.rect, Qt::AlignCenter, text);
    } else {
        drawFace(painter, font, text.at(0), option.rect);
    }
    painter->restore();
}
