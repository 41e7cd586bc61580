// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/glyphobject.h"

#include "platform/forms/glyphpainter.h"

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

QFont fontOf(const QTextDocument* document, const QTextFormat& format)
{
    return format.toCharFormat().font().resolve(document->defaultFont());
}

QChar characterOf(const QTextFormat& format)
{
    return QChar(char16_t(format.intProperty(CharacterProperty)));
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
    return characterOf(format);
}

void GlyphObject::insert(QTextCursor& cursor, const QString& text)
{
    // Plain text goes in with the document's own font: the box has one font.
    const QTextCharFormat plain;
    // One edit: the document lays the block out once at the end instead of
    // after every piece (each layout covers the whole paragraph, so a long
    // pasted text with many hidden characters would take quadratic time), and
    // the insertion is a single undo step.
    cursor.beginEditBlock();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!GlyphPainter::isHidden(text.at(i)))
            continue;
        cursor.insertText(text.mid(start, i - start), plain);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), objectFormat(text.at(i)));
        start = i + 1;
    }
    cursor.insertText(text.mid(start), plain);
    cursor.endEditBlock();
}

// The object stands on the baseline and is as high as the font's ascent, so
// that a line holding one is as high as any other; the glyph's descender is
// drawn below it.
QSizeF GlyphObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const QFont font = fontOf(document, format);
    return {GlyphPainter::advance(font, characterOf(format)), QRawFont::fromFont(font).ascent()};
}

void GlyphObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                             const QTextFormat& format)
{
    const QFont font = fontOf(document, format);
    // A selection sets the highlighted text colour in the format.
    const QColor color = format.hasProperty(QTextFormat::ForegroundBrush)
                             ? format.foreground().color()
                             : m_widget->palette().color(QPalette::Text);
    painter->save();
    painter->setPen(color);
    GlyphPainter::draw(painter, font, characterOf(format),
                       QPointF(rect.left(), rect.top() + QRawFont::fromFont(font).ascent()));
    painter->restore();
}
