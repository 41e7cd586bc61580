// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Board/phraseedit.h"
#include "platform/core/codepage.h"

#include <QPointer>
#include <QTextEdit>

class QAction;

// The phrase box: a plain-text editor whose text is the phrase, one byte per
// character, drawn through the code page of its font. Typed and pasted text
// arrives as Windows-1252 characters and is stored as their bytes; copied text
// leaves the same way.
class PhraseBox : public QTextEdit, public PhraseEdit {
    Q_OBJECT
public:
    explicit PhraseBox(QWidget* parent = nullptr);

    // The code page follows the font's family; the bytes never change.
    void setPhraseFont(const QFont& font);
    const CodePage& codePage() const { return m_page; }

    void setRightJustified(bool right);
    bool isRightJustified() const { return m_right; }

    // The selected bytes, however many (selText() stops at 255).
    QByteArray selectedBytes() const;
    // An action the context menu offers right after its Copy (Copy as
    // Unicode); the box does not own it.
    void setCopyAlsoAction(QAction* action) { m_copyAlso = action; }

    // PhraseEdit
    int selStart() const override;
    void setSelStart(int n) override;
    void setSelLength(int n) override;
    QByteArray selText() const override;
    void setSelText(const QByteArray& text) override;
    int caretX() const override;
    int lineFromChar() const override;
    void exchangeLines(int i, int j) override;
    QByteArray text() const override;
    void clear() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int length() const;
    QString pageChars(int from, int to) const;
    // Replaces the selection (or inserts at the caret) and puts the caret
    // after the new characters.
    void insertAtCaret(const QString& pageChars);
    QString pageText(const QString& ansiText) const;
    void applyAlignment();

    CodePage m_page;
    bool m_right = false;
    QPointer<QAction> m_copyAlso;
};
