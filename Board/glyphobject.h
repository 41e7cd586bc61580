// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextCursor;
class QWidget;

// Draws, in a text document, a character that Qt's text layout would hide
// (see GlyphPainter). Such a character goes into the document as an object
// (U+FFFC) that carries it; the object takes the advance of the font's glyph
// for the character and draws that glyph, so that the phrase box shows it and
// measures it like any other: the right-to-left accent rule compares caret
// positions.
class GlyphObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int Type = QTextFormat::UserObject + 1;

    // The palette of the widget gives the text colour where the format sets
    // none.
    explicit GlyphObject(QWidget* widget);

    // The character an object of this kind stands for, at the document
    // position of its U+FFFC; a null character for any other position.
    static QChar characterAt(const QTextDocument* document, int position);
    // Inserts text at the cursor (replacing its selection), the hidden
    // characters as objects.
    static void insert(QTextCursor& cursor, const QString& text);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QWidget* m_widget;
};
