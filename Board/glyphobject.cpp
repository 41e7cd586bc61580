#include "glyphobject.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

namespace {

constexpr int CharacterProperty = QTextFormat::UserProperty + 1;

QTextCharFormat objectFormat(QChar c)
{
    QTextCharFormat format;
    format.setObjectType(GlyphObject::Type);
    format.setProperty(CharacterProperty, int(c.unicode()));
    return format;
}

struct Glyph {
    QRawFont font;
    quint32 index = 0;
    qreal advance = 0;
};

Glyph glyphOf(const QTextDocument* document, const QTextFormat& format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const QChar c(char16_t(format.intProperty(CharacterProperty)));
    Glyph glyph{QRawFont::fromFont(charFormat.font().resolve(document->defaultFont()))};
    const QList<quint32> indexes = glyph.font.glyphIndexesForString(QString(c));
    if (!indexes.isEmpty() && indexes.first() != 0) {
        glyph.index = indexes.first();
        const QList<QPointF> advances = glyph.font.advancesForGlyphIndexes(indexes);
        glyph.advance = advances.isEmpty() ? 0 : advances.first().x();
    }
    return glyph;
}

} // namespace

GlyphObject::GlyphObject(QWidget* widget) : QObject(widget), m_widget(widget) {}

QChar GlyphObject::characterAt(const QTextDocument* document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(document));
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    if (format.objectType() != Type)
        return {};
    return QChar(char16_t(format.intProperty(CharacterProperty)));
}

void GlyphObject::insert(QTextCursor& cursor, const QString& text)
{
    // Plain text goes in with the document's own font: the box has one font.
    const QTextCharFormat plain;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isHidden(text.at(i)))
            continue;
        cursor.insertText(text.mid(start, i - start), plain);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), objectFormat(text.at(i)));
        start = i + 1;
    }
    cursor.insertText(text.mid(start), plain);
}

// The object stands on the baseline and is as high as the font's ascent, so
// that a line holding one is as high as any other; the glyph's descender is
// drawn below it.
QSizeF GlyphObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const Glyph glyph = glyphOf(document, format);
    return {glyph.advance, glyph.font.ascent()};
}

void GlyphObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                             const QTextFormat& format)
{
    const Glyph glyph = glyphOf(document, format);
    if (glyph.index == 0)
        return;
    QGlyphRun run;
    run.setRawFont(glyph.font);
    run.setGlyphIndexes({glyph.index});
    run.setPositions({QPointF(0, 0)});
    // A selection sets the highlighted text colour in the format.
    const QColor color = format.hasProperty(QTextFormat::ForegroundBrush)
                             ? format.foreground().color()
                             : m_widget->palette().color(QPalette::Text);
    painter->save();
    painter->setPen(color);
    painter->drawGlyphRun(QPointF(rect.left(), rect.top() + glyph.font.ascent()), run);
    painter->restore();
}
