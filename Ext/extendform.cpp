// SPDX-License-Identifier: GPL-3.0-or-later

#include "Ext/extendform.h"

#include "Ext/codemodel.h"
#include "meaning/fontmaps.h"
#include "platform/forms/activation.h"
#include "platform/forms/designfonts.h"
#include "platform/forms/pictures.h"
#include "ui_extendform.h"

using namespace Qt::StringLiterals;

TExtendForm::TExtendForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TExtendForm)
{
    ui->setupUi(this);
    // The layout's picture drawn for the screen's scale rather than stretched.
    ui->BitBtn1->setIcon(Pictures::icon(u":/ok.xpm"_s));
    applyDesignFonts(this);
    connect(ui->ExtendedListBox, &CodeList::mouseMoved, this,
            &TExtendForm::ExtendedListBoxMouseMove);
    connect(ui->ExtendedListBox, &CodeList::mousePressed, this,
            &TExtendForm::ExtendedListBoxMouseDown);
    connect(ui->ExtendedListBox, &CodeList::doubleClicked, this,
            &TExtendForm::ExtendedListBoxDblClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TExtendForm::BitBtn1Click);
    // Beyond the mouse: the preview follows the selection however it moves,
    // and Space (or a screen reader's press on a code) sends as a double
    // click does.
    connect(ui->ExtendedListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TExtendForm::ExtendedListBoxCurrentChange);
    connect(ui->ExtendedListBox, &CodeList::sendChosen, this,
            &TExtendForm::ExtendedListBoxDblClick);
    ActivationRecord::instance().setHandler(this, [this] { FormActivate(); });
    FormCreate();
}

TExtendForm::~TExtendForm()
{
    delete ui;
}

// The list holds its 256 codes from creation on; the window opens where the
// window system places a new dialog, over the main window.
void TExtendForm::FormCreate()
{
    ui->ExtendedListBox->showCodes(ui->ExtendedListBox->font().family());
    ui->ExtendedListBox->setAccessibleName(u"Character codes"_s);
    ui->AsciiValPanelNum->setAccessibleDescription(ui->AsciiValPanel->text());
}

void TExtendForm::setFontMaps(FontMaps* maps)
{
    if (m_fontMaps)
        disconnect(m_fontMaps, nullptr, this, nullptr);
    m_fontMaps = maps;
    if (!maps)
        return;
    connect(maps, &FontMaps::mapsRead, this, [this](const QString& family) {
        const QString name = m_exportFontName ? m_exportFontName() : QString();
        if (family != name)
            return;
        ui->ExtendedListBox->codeModel()->setMap(m_fontMaps->current(name));
        describePreview(ui->AsciiValPanelNum->text().toInt());
    });
}

void TExtendForm::FormActivate()
{
    const QString name = m_exportFontName ? m_exportFontName() : QString();
    // The export font alone: a glyph that it lacks is not taken from another.
    QFont listFont = ui->ExtendedListBox->font();
    listFont.setFamilies({name});
    listFont.setStyleStrategy(QFont::NoFontMerging);
    ui->ExtendedListBox->setFont(listFont);
    ui->ExtendedListBox->showCodes(name);
    ui->ExtendedListBox->codeModel()->setMap(m_fontMaps ? m_fontMaps->current(name) : nullptr);
    QFont previewFont = ui->ExtendedPanel->font();
    previewFont.setFamilies({name});
    previewFont.setStyleStrategy(QFont::NoFontMerging);
    ui->ExtendedPanel->setFont(previewFont);
    ui->ExtendedPanel->setText(u"A"_s);
    ui->AsciiValPanelNum->setText(u"65"_s);
    describePreview(65);
}

void TExtendForm::showItem(int index)
{
    ui->ExtendedPanel->setText(ui->ExtendedListBox->codeIndex(index).data().toString());
    ui->AsciiValPanelNum->setText(QString::number(index));
    describePreview(index);
}

// The preview's glyph is the export font's; a screen reader says what the
// code means, as the list's item for it does.
void TExtendForm::describePreview(int code)
{
    const QModelIndex item = ui->ExtendedListBox->codeIndex(code);
    const QString name = item.data(Qt::AccessibleTextRole).toString();
    ui->ExtendedPanel->setAccessibleName(name.isEmpty() ? ui->ExtendedPanel->text() : name);
    ui->ExtendedPanel->setAccessibleDescription(
        item.data(Qt::AccessibleDescriptionRole).toString());
}

// A selection made from the keyboard shows as a mouse move over it does.
void TExtendForm::ExtendedListBoxCurrentChange(const QModelIndex& current)
{
    if (current.row() <= 0)
        return;
    showItem(current.row());
}

// A move re-shows the selected item, not the one under the pointer, and
// never code 0.
void TExtendForm::ExtendedListBoxMouseMove()
{
    const int index = ui->ExtendedListBox->itemIndex();
    if (index <= 0)
        return;
    showItem(index);
}

// A press that leaves nothing selected (one beside the items) has no item
// to show and changes nothing.
void TExtendForm::ExtendedListBoxMouseDown()
{
    const int index = ui->ExtendedListBox->itemIndex();
    if (index < 0)
        return;
    showItem(index);
}

// Nothing selected, nothing to send: a double click beside the items would
// otherwise pass the low byte of -1, code 255, which nobody chose.
void TExtendForm::ExtendedListBoxDblClick()
{
    const int index = ui->ExtendedListBox->itemIndex();
    if (index < 0 || !m_addToPhrase)
        return;
    m_addToPhrase(uchar(index));
}

void TExtendForm::BitBtn1Click()
{
    close();
}
