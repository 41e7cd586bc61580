// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/forms/dialogfont.h"

#include <QString>

class PhraseBox;
class QComboBox;
class QWidget;
struct StoredSettings;

// The two fonts of an export, the export font (the key faces and the phrase
// are drawn in it, the phrase is pasted in it) and the word processor font
// (the one the word processor goes back to), with what shows and changes
// them: the font bar's name and size boxes, their font dialogs, and the
// phrase box's font.
//
// The sizes that count for an export and for the settings file are the size
// boxes' texts, as they are typed; the export font's own point size follows
// the key face size from every keyboard update on (showPhraseInExportFont).
class FontBar {
public:
    // dialogParent: the window the font dialogs and the error box belong to.
    FontBar(QComboBox* exportName, QComboBox* exportSize, QComboBox* wpName, QComboBox* wpSize,
            PhraseBox* phrase, QWidget* dialogParent);

    DialogFont& exportFont() { return m_exportFont; }
    const DialogFont& exportFont() const { return m_exportFont; }
    const DialogFont& wpFont() const { return m_wpFont; }
    QString exportSizeText() const;
    QString wpSizeText() const;

    // The boxes take a typed name as it is typed, and their lists show rows
    // of a fixed height whatever the font. After Controls::onUserChange,
    // which gives each box a line edit of its own.
    void setUpBoxes();
    // The screen fonts in both name lists, "1" to "127" in both size lists.
    void fillLists();
    // Start-up: the saved names and sizes into the fonts, and then the fonts
    // into the boxes and the phrase box's point size (fill), which raises no
    // change of a box.
    void takeSaved(const StoredSettings& settings);
    void fill();

    // A change of a box's text by the user. A size that is no integer is
    // reported in the error box and changes nothing; the export size sets
    // both the export font's size and the phrase box's, converted twice.
    void exportNameEdited();
    void exportSizeEdited();
    void wpNameEdited();
    void wpSizeEdited();

    // Change Export Font, Change WP Font: the font dialog on the font, and
    // then the boxes show the font, whatever the dialog answered: after
    // Cancel the size it started with.
    void changeExportFont();
    void changeWPFont();

    // The phrase box in the export font's family, with no glyph taken from
    // another font, in maroon; the export font at the key face size.
    void showPhraseInExportFont(qint16 screenFontSize);

private:
    void setPhrasePointSize(int points);

    QComboBox* m_exportName;
    QComboBox* m_exportSize;
    QComboBox* m_wpName;
    QComboBox* m_wpSize;
    PhraseBox* m_phrase;
    QWidget* m_dialogParent;
    DialogFont m_exportFont{QStringLiteral("System"), 13};
    DialogFont m_wpFont{QStringLiteral("System"), 10};
};
