// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/phrasebox.h"

#include "Board/glyphobject.h"
#include "platform/forms/clipboardtext.h"
#include "platform/forms/fontpages.h"
#include "platform/forms/glyphpainter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int MaxSelText = 255;

bool typesText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isPrint() || GlyphPainter::isHidden(c); });
}

// A laid-out line of the document: its first position and its end (before any
// line break).
struct LineSpan {
    int start = 0;
    int end = 0;
};

QList<LineSpan> layoutLines(const QTextDocument* document)
{
    QList<LineSpan> lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) {
            lines.append({block.position(), block.position() + block.length() - 1});
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int start = block.position() + line.textStart();
            lines.append({start, start + line.textLength()});
        }
    }
    return lines;
}

} // namespace

PhraseBox::PhraseBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setLayoutDirection(Qt::LeftToRight);
    document()->documentLayout()->registerHandler(GlyphObject::Type, new GlyphObject(this));
    applyAlignment();
}

void PhraseBox::setPhraseFont(const QFont& font)
{
    const CodePage page = FontPages::forFont(font);
    if (page == m_page) {
        setFont(font);
        return;
    }
    const QByteArray bytes = text();
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    setFont(font);
    m_page = page;
    // An undo step would bring back characters of the old page.
    setPlainText(QString());
    QTextCursor all(document());
    GlyphObject::insert(all, m_page.toText(bytes));
    document()->clearUndoRedoStacks();
    applyAlignment();
    QTextCursor cursor = textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void PhraseBox::setRightJustified(bool right)
{
    m_right = right;
    applyAlignment();
}

// The alignment lives in the document's default text option, so that every
// paragraph, the ones typed later included, follows it; the direction stays
// left to right because the phrase is stored in visual order.
void PhraseBox::applyAlignment()
{
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(m_right ? Qt::AlignRight : Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    viewport()->update();
}

int PhraseBox::length() const
{
    return document()->characterCount() - 1;
}

int PhraseBox::selStart() const
{
    return textCursor().selectionStart();
}

void PhraseBox::setSelStart(int n)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(n, 0, length()));
    setTextCursor(cursor);
}

void PhraseBox::setSelLength(int n)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + n, 0, length()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QByteArray PhraseBox::selText() const
{
    return m_page.toBytes(pageChars(textCursor().selectionStart(), textCursor().selectionEnd()))
        .left(MaxSelText);
}

void PhraseBox::setSelText(const QByteArray& text)
{
    const qsizetype zero = text.indexOf('\0');
    insertAtCaret(m_page.toText(zero < 0 ? text : text.left(zero)));
}

void PhraseBox::insertAtCaret(const QString& pageChars)
{
    QTextCursor cursor = textCursor();
    GlyphObject::insert(cursor, pageChars);
    setTextCursor(cursor);
}

int PhraseBox::caretX() const
{
    return cursorRect().x();
}

int PhraseBox::lineFromChar() const
{
    const QList<LineSpan> lines = layoutLines(document());
    const int position = selStart();
    int index = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].start <= position)
            index = i;
    }
    return index;
}

void PhraseBox::exchangeLines(int i, int j)
{
    // A line that is not there takes no part: its empty text would blank the
    // other one.
    const auto count = layoutLines(document()).size();
    if (i < 0 || j < 0 || i >= count || j >= count)
        return;
    auto select = [this](int index) {
        const LineSpan line = layoutLines(document()).at(index);
        setSelStart(line.start);
        setSelLength(line.end - line.start);
    };
    // The whole line moves, however long: selText() stops at 255 characters.
    auto selectedLine = [this] {
        const QTextCursor cursor = textCursor();
        return m_page.toBytes(pageChars(cursor.selectionStart(), cursor.selectionEnd()));
    };
    select(i);
    const QByteArray first = selectedLine();
    select(j);
    const QByteArray second = selectedLine();
    select(i);
    setSelText(second);
    select(j);
    setSelText(first);
}

// The page characters of the positions [from, to). toPlainText() would turn a
// no-break space into a plain one; the raw text keeps every character
// (paragraphs end in U+2029, which the page maps to a line break) and only
// the glyph objects need their characters put back.
QString PhraseBox::pageChars(int from, int to) const
{
    QString chars;
    if (from == 0 && to == length()) {
        chars = document()->toRawText();
    } else {
        QTextCursor range(document());
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        chars = range.selectedText();
    }
    for (qsizetype i = chars.indexOf(QChar::ObjectReplacementCharacter); i >= 0;
         i = chars.indexOf(QChar::ObjectReplacementCharacter, i + 1)) {
        if (const QChar c = GlyphObject::characterAt(document(), from + int(i)); !c.isNull())
            chars[i] = c;
    }
    return chars;
}

QByteArray PhraseBox::text() const
{
    return m_page.toBytes(pageChars(0, length()));
}

void PhraseBox::clear()
{
    if (document()->isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

QString PhraseBox::pageText(const QString& ansiText) const
{
    QString text;
    text.reserve(ansiText.size());
    for (QChar c : ansiText) {
        if (c == u'\r')
            continue;
        if (const auto byte = CodePage::ansiByte(c); byte && *byte != 0)
            text.append(m_page.toChar(*byte));
    }
    return text;
}

void PhraseBox::keyPressEvent(QKeyEvent* event)
{
    if (!typesText(event)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    insertAtCaret(pageText(event->text()));
    event->accept();
}

// Only text that holds something, as Qt's own text box decides: a drop of
// nothing is refused. After a drop into another program the release never
// reaches the box, and Qt's auto-scroll starts a second drag of the now empty
// selection, which the next click ends. Taken here, that empty drop would stop
// the auto-scroll only for the drag's own pointer move to start it again, and
// a third drag would swallow the click and every key after it.
bool PhraseBox::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText() && !source->text().isEmpty();
}

void PhraseBox::insertFromMimeData(const QMimeData* source)
{
    insertAtCaret(pageText(source->text()));
}

QByteArray PhraseBox::selectedBytes() const
{
    return m_page.toBytes(pageChars(textCursor().selectionStart(), textCursor().selectionEnd()));
}

QMimeData* PhraseBox::createMimeDataFromSelection() const
{
    return ClipboardText::mimeData(selectedBytes());
}

// Qt names the standard menu's actions; the extra one goes after "edit-copy",
// or at the end where a style made the menu without it.
void PhraseBox::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!menu)
        return;
    if (m_copyAlso) {
        const QList<QAction*> actions = menu->actions();
        QAction* before = nullptr;
        for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
            if (actions[i]->objectName() == u"edit-copy")
                before = actions[i + 1];
        }
        menu->insertAction(before, m_copyAlso);
    }
    menu->exec(event->globalPos());
}
