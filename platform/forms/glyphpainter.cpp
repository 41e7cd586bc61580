#include "glyphpainter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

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

} // namespace GlyphPainter
