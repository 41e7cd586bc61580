// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/fontbar.h"

#include "Board/phrasebox.h"
#include "platform/core/numbers.h"
#include "platform/core/settings.h"
#include "platform/forms/designfonts.h"
#include "platform/forms/errorbox.h"
#include "platform/forms/fontdialog.h"
#include "platform/forms/screenfonts.h"

#include <QComboBox>
#include <QStyledItemDelegate>

namespace {

constexpr int MaxListedSize = 127;
const QColor Maroon(128, 0, 0);

// The font bar's lists show rows of a fixed height, whatever the font.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int RowHeight = 15;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
    }
};

qint16 sizeOf(const QComboBox* box)
{
    return Numbers::low16(Numbers::strToInt(box->currentText()));
}

} // namespace

FontBar::FontBar(QComboBox* exportName, QComboBox* exportSize, QComboBox* wpName, QComboBox* wpSize,
                 PhraseBox* phrase, QWidget* dialogParent)
    : m_exportName(exportName), m_exportSize(exportSize), m_wpName(wpName), m_wpSize(wpSize),
      m_phrase(phrase), m_dialogParent(dialogParent)
{
}

QString FontBar::exportSizeText() const
{
    return m_exportSize->currentText();
}

QString FontBar::wpSizeText() const
{
    return m_wpSize->currentText();
}

void FontBar::setUpBoxes()
{
    for (QComboBox* box : {m_exportName, m_exportSize, m_wpName, m_wpSize}) {
        box->setCompleter(nullptr); // a typed name is taken as it is typed
        box->setItemDelegate(new FixedRowDelegate(box));
    }
}

void FontBar::fillLists()
{
    const QStringList fonts = screenFonts();
    QStringList sizes;
    for (int size = 1; size <= MaxListedSize; ++size)
        sizes.append(QString::number(size));
    m_exportName->addItems(fonts);
    m_exportSize->addItems(sizes);
    m_wpName->addItems(fonts);
    m_wpSize->addItems(sizes);
}

void FontBar::takeSaved(const StoredSettings& settings)
{
    m_wpFont.setName(settings.wpFontName);
    m_wpFont.setSize(settings.wpFontSize);
    m_exportFont.setName(settings.exportFontName);
    m_exportFont.setSize(settings.exportFontSize);
}

void FontBar::fill()
{
    m_exportName->setEditText(m_exportFont.name());
    m_exportSize->setEditText(QString::number(m_exportFont.size()));
    setPhrasePointSize(m_exportFont.size());
    m_wpName->setEditText(m_wpFont.name());
    m_wpSize->setEditText(QString::number(m_wpFont.size()));
}

void FontBar::setPhrasePointSize(int points)
{
    QFont phraseFont = m_phrase->font();
    phraseFont.setPixelSize(DialogFont::pixelHeight(points));
    m_phrase->setPhraseFont(phraseFont);
}

void FontBar::exportNameEdited()
{
    m_exportFont.setName(m_exportName->currentText());
}

// Both sizes come from the same text, converted twice; a text that is no
// integer stops the handler before either changes.
void FontBar::exportSizeEdited()
{
    ErrorBox::guard([this] {
        m_exportFont.setSize(sizeOf(m_exportSize));
        setPhrasePointSize(sizeOf(m_exportSize));
    });
}

void FontBar::wpNameEdited()
{
    m_wpFont.setName(m_wpName->currentText());
}

void FontBar::wpSizeEdited()
{
    ErrorBox::guard([this] { m_wpFont.setSize(sizeOf(m_wpSize)); });
}

// The dialog's answer is not looked at: after Cancel the boxes show the font
// as it was, at the size the dialog started with.
void FontBar::changeExportFont()
{
    FontDialog::execute(m_exportFont, m_dialogParent);
    m_exportName->setEditText(m_exportFont.name());
    m_exportSize->setEditText(QString::number(m_exportFont.size()));
}

void FontBar::changeWPFont()
{
    FontDialog::execute(m_wpFont, m_dialogParent);
    m_wpName->setEditText(m_wpFont.name());
    m_wpSize->setEditText(QString::number(m_wpFont.size()));
}

// The export font alone draws the phrase and the faces: a glyph that it
// lacks is not taken from another font.
void FontBar::showPhraseInExportFont(qint16 screenFontSize)
{
    QFont phraseFont = m_phrase->font();
    phraseFont.setFamily(m_exportFont.name());
    phraseFont.setStyleStrategy(QFont::NoFontMerging);
    m_phrase->setPhraseFont(phraseFont);
    m_exportFont.setSize(screenFontSize);
    m_phrase->setPalette(withDesignedTextColor(m_phrase, Maroon));
}
