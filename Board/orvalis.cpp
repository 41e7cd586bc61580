// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/orvalis.h"

#include "Board/auxiliarywindows.h"
#include "Board/designedlook.h"
#include "Board/fontbar.h"
#include "Board/keyboard.h"
#include "Board/mapediting.h"
#include "Board/meaningspresenter.h"
#include "Board/unicodeout.h"
#include "Board/wordlink.h"
#include "meaning/fontmaps.h"
#include "platform/core/settings.h"
#include "platform/forms/controls.h"
#include "platform/forms/errorbox.h"
#include "platform/forms/keyrouter.h"
#include "ui_orvalis.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The spin arrows keep the key face size within these; a size from the
// settings file may lie outside and is used as it is.
constexpr qint16 MinScreenFontSize = 1;
constexpr qint16 MaxScreenFontSize = 127;

} // namespace

TOrvalis::TOrvalis(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      ui(new Ui::Orvalis), m_unicodeExportAtStart(std::make_unique<UnicodeExportSettings>()),
      m_wordLink(std::make_unique<WordLink>(this)), m_keyRouter(new KeyRouter(this)),
      m_auxiliary(std::make_unique<AuxiliaryWindows>(this)),
      m_fontMaps(new FontMaps(FontMaps::defaultMapsFolder(), this))
{
    ui->setupUi(this);
    // Alt+letter must reach the bar's own items, which a global menu bar
    // would take away.
    menuBar()->setNativeMenuBar(false);
    applyDesignedLook(*ui, this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_fontBar =
        std::make_unique<FontBar>(ui->ExportFontComboBox, ui->ExportSizeComboBox,
                                  ui->WPFontComboBox, ui->WPSizeComboBox, ui->OutputMemo1, this);
    m_keyboard = new Keyboard(this, ui->Panel2, ui->OutputMemo1->codePage(),
                              [this](bool upper) { upper ? switchToUpper() : switchToLower(); });
    m_meanings = new MeaningsPresenter(
        *m_fontMaps, [this] { return exportFont().name(); }, m_keyboard->keys(), ui->OutputMemo1,
        ui->RightToLeftCheckBox, this);
    nameControls();
    // After connectControls: the combo boxes' line edits it puts in join the
    // focus chain where they are made, at its end.
    connectControls();
    setUpTabOrder();
    connectMenu();
    routeKeys();
    m_auxiliary->runOnActivation([this] { FormActivate(); });
    FormCreate();
}

TOrvalis::~TOrvalis()
{
    delete ui;
}

const DialogFont& TOrvalis::exportFont() const
{
    return m_fontBar->exportFont();
}

const DialogFont& TOrvalis::wpFont() const
{
    return m_fontBar->wpFont();
}

KeyButton* TOrvalis::key(int number) const
{
    return m_keyboard->key(number);
}

// What a screen reader says of the controls that show no text of their own:
// the tool bar's pictures and the size controls by their hints, the
// decorative keys by the key they picture. The character keys are named for
// their meanings (MeaningsPresenter).
void TOrvalis::nameControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->SpeedButton2, ui->SpeedButton3, ui->SpeedButton1, ui->SpeedButton4,
             ui->SpeedButton8, ui->SpeedButton7, ui->SelectSizeEditBox, ui->SelectSizeSpinButton})
        control->setAccessibleName(control->toolTip());
    m_keyboard->nameDecorativeKeys();
    ui->OutputMemo1->setAccessibleName(u"Phrase"_s);
    ui->SelectSizeSpinButton->setRange(MinScreenFontSize, MaxScreenFontSize);
}

void TOrvalis::setUpTabOrder()
{
    QWidget* previous = m_keyboard->chainTabOrder();
    for (QWidget* next : std::initializer_list<QWidget*>{
             ui->OutputMemo1, ui->Upper, ui->Lower, ui->RightToLeftCheckBox, ui->SelectSizeEditBox,
             ui->SelectSizeSpinButton, ui->ExportFontComboBox, ui->ExportSizeComboBox,
             ui->WPFontComboBox, ui->WPSizeComboBox}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void TOrvalis::connectControls()
{
    connect(m_fontMaps, &FontMaps::mapFailed, this, &TOrvalis::reportMapFailure);
    connect(m_keyboard, &Keyboard::characterKeyClicked, this, &TOrvalis::characterKeyClick);
    connect(m_keyboard, &Keyboard::spaceBarClicked, this, &TOrvalis::BitBtn56Click);
    connect(m_keyboard, &Keyboard::mousePressed, this, &TOrvalis::RightMouseButtonDown);
    connect(m_keyboard, &Keyboard::mouseReleased, this, &TOrvalis::RightMouseButtonUp);
    Controls::onClick(ui->Upper, [this] { UpperClick(); });
    Controls::onClick(ui->Lower, [this] { LowerClick(); });
    Controls::checkedIsTabStop(ui->Upper);
    Controls::checkedIsTabStop(ui->Lower);
    Controls::onClick(ui->RightToLeftCheckBox, [this] { RightToLeftCheckBoxClick(); });
    Controls::onUserChange(ui->ExportFontComboBox, [this] { ExportFontComboBoxChange(); });
    Controls::onUserChange(ui->ExportSizeComboBox, [this] { ExportSizeComboBoxChange(); });
    Controls::onUserChange(ui->WPFontComboBox, [this] { WPFontComboBoxChange(); });
    Controls::onUserChange(ui->WPSizeComboBox, [this] { WPSizeComboBoxChange(); });
    m_fontBar->setUpBoxes();
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TOrvalis::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TOrvalis::SpeedButton2Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TOrvalis::SpeedButton3Click);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TOrvalis::SpeedButton4Click);
    connect(ui->SpeedButton7, &QToolButton::clicked, this, &TOrvalis::SpeedButton7Click);
    connect(ui->SpeedButton8, &QToolButton::clicked, this, &TOrvalis::SpeedButton8Click);
    connect(ui->SelectSizeSpinButton, &SpinButton::downClicked, this,
            &TOrvalis::SelectSizeSpinButtonDownClick);
    connect(ui->SelectSizeSpinButton, &SpinButton::upClicked, this,
            &TOrvalis::SelectSizeSpinButtonUpClick);
    connect(ui->OutputMemo1, &QTextEdit::textChanged, m_meanings,
            &MeaningsPresenter::phraseMeaningDue);
}

void TOrvalis::connectMenu()
{
    connect(ui->Export1, &QAction::triggered, this, &TOrvalis::Export1Click);
    connect(ui->Clear1, &QAction::triggered, this, &TOrvalis::Clear1Click);
    connect(ui->Link1, &QAction::triggered, this, &TOrvalis::Link1Click);
    connect(ui->ExtendedCharacterSet1, &QAction::triggered, this,
            &TOrvalis::ExtendedCharacterSet1Click);
    connect(ui->ChangeExportFont1, &QAction::triggered, this, &TOrvalis::ChangeExportFont1Click);
    connect(ui->ChangeWPFont1, &QAction::triggered, this, &TOrvalis::ChangeWPFont1Click);
    connect(ui->ExportAsUnicode1, &QAction::triggered, this, &TOrvalis::ExportAsUnicode1Click);
    connect(ui->UnicodeFont1, &QAction::triggered, this, &TOrvalis::UnicodeFont1Click);
    connect(ui->EditMap1, &QAction::triggered, this, &TOrvalis::EditMap1Click);
    // Copy as Unicode is in no menu: the window carries its shortcut, and the
    // phrase box's context menu offers it.
    addAction(ui->CopyAsUnicode1);
    ui->OutputMemo1->setCopyAlsoAction(ui->CopyAsUnicode1);
    connect(ui->CopyAsUnicode1, &QAction::triggered, this, &TOrvalis::CopyAsUnicode1Click);
    connect(ui->Help, &QAction::triggered, this, &TOrvalis::HelpClick);
    connect(ui->About1, &QAction::triggered, this, &TOrvalis::About1Click);
    connect(ui->Exit1, &QAction::triggered, this, &TOrvalis::Exit1Click);
}

void TOrvalis::routeKeys()
{
    m_keyRouter->setPreview(
        [this](QObject* sender, quint16& key, Qt::KeyboardModifiers shift) {
            FormKeyDown(sender, key, shift);
        },
        [this](QObject* sender, quint16& key, Qt::KeyboardModifiers shift) {
            FormKeyUp(sender, key, shift);
        });
    m_keyRouter->setControlHandlers(
        ui->OutputMemo1,
        [this](QObject* sender, quint16& key, Qt::KeyboardModifiers shift) {
            OutputMemo1KeyDown(sender, key, shift);
        },
        [this](QObject* sender, quint16& key, Qt::KeyboardModifiers shift) {
            OutputMemo1KeyUp(sender, key, shift);
        });
    for (QAction* action :
         {ui->ChangeExportFont1, ui->ChangeWPFont1, ui->ExtendedCharacterSet1, ui->CopyAsUnicode1})
        m_keyRouter->reserveShortcut(action->shortcut());
    // F1 belongs to the Help title, which has no action of its own.
    m_keyRouter->consumeShortcut(QKeySequence(Qt::Key_F1));
}

void TOrvalis::setAuxiliaryWindows(TAboutBox* about, TExtendForm* extend)
{
    m_auxiliary->setWindows(
        about, extend,
        {[this] { return exportFont().name(); }, m_fontMaps,
         [this](uchar code) { AddToPhrase(ui->Upper, ui->RightToLeftCheckBox, code, code); }});
}

void TOrvalis::setAuxiliaryWindowMaker(std::function<void()> make)
{
    m_auxiliary->setMaker(std::move(make));
}

void TOrvalis::applySettings(const StoredSettings& settings)
{
    m_fontBar->takeSaved(settings);
    m_screenFontSize = settings.screenFontSize;
    m_fontBar->fill();
    ui->RightToLeftCheckBox->setChecked(settings.rightToLeft);
    ui->Lower->setChecked(true);
    *m_unicodeExportAtStart = settings.unicodeExport;
    m_exportAsUnicode = settings.unicodeExport.exportAsUnicode;
    ui->ExportAsUnicode1->setChecked(m_exportAsUnicode);
    m_unicodeFontName = settings.unicodeExport.fontName;
}

void TOrvalis::showCentred()
{
    ensurePolished();
    adjustSize();
    const QRect screen =
        (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    move(screen.x() + std::max(0, (screen.width() - width()) / 2),
         screen.y() + std::max(0, (screen.height() - height()) / 2));
    show();
    activateWindow();
}

void TOrvalis::FormCreate()
{
    m_keyboard->showHandCursor(devicePixelRatio());
    m_fontBar->fillLists();
}

void TOrvalis::FormActivate()
{
    m_wordLink->open();
    showScreenFontSize();
    UpdateKeyboard();
    Controls::setActiveControl(this, ui->OutputMemo1);
}

void TOrvalis::showScreenFontSize()
{
    ui->SelectSizeEditBox->setText(QString::number(m_screenFontSize));
    ui->SelectSizeSpinButton->setValue(m_screenFontSize);
}

void TOrvalis::UpdateKeyboard()
{
    m_fontBar->showPhraseInExportFont(m_screenFontSize);
    m_keyboard->showFaces(exportFont());
    relabel(ui->Upper->isChecked());
}

void TOrvalis::relabel(bool upper)
{
    m_keyboard->relabel(upper, exportFont().name());
    m_meanings->keysRelabelled(upper);
}

bool TOrvalis::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked)
        m_keyboard->windowBlocked();
    else if (event->type() == QEvent::WindowUnblocked)
        m_keyboard->windowUnblocked();
    return QMainWindow::event(event);
}

// Said once for each change of the file, and without stopping the user:
// the file's codes take their meanings from the font meanwhile, and the
// keys' tooltips keep the message.
void TOrvalis::reportMapFailure(const QString& family, const QString& mapFile,
                                const QString& message)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, u"Orvalis"_s,
        u"Your map %1 for \"%2\" cannot be used: %3"_s.arg(mapFile, family, message),
        QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TOrvalis::UpperClick()
{
    relabel(true);
}

void TOrvalis::LowerClick()
{
    relabel(false);
}

// Every trigger but the case buttons relabels first and checks second; the
// check of a button that is already checked does nothing.
void TOrvalis::switchToUpper()
{
    UpperClick();
    ui->Upper->setChecked(true);
}

void TOrvalis::switchToLower()
{
    LowerClick();
    ui->Lower->setChecked(true);
}

void TOrvalis::RightMouseButtonDown(QObject*, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    switchToUpper();
}

void TOrvalis::RightMouseButtonUp(QObject*, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    switchToLower();
}

void TOrvalis::FormKeyDown(QObject*, quint16& key, Qt::KeyboardModifiers)
{
    m_keyboard->windowKeyDown(key, ui->Upper->isChecked());
}

void TOrvalis::FormKeyUp(QObject*, quint16& key, Qt::KeyboardModifiers)
{
    m_keyboard->windowKeyUp(key);
}

void TOrvalis::AddToPhrase(QAbstractButton* caseButton, QCheckBox* directionBox, uchar shifted,
                           uchar unshifted)
{
    Controls::setActiveControl(this, ui->OutputMemo1);
    const uchar code = caseButton->isChecked() ? shifted : unshifted;
    m_rules.addCharacter(*ui->OutputMemo1, code, directionBox->isChecked());
}

void TOrvalis::characterKeyClick(const KeySpec& key)
{
    AddToPhrase(ui->Upper, ui->RightToLeftCheckBox, key.shifted, key.unshifted);
}

void TOrvalis::BitBtn56Click()
{
    Controls::setActiveControl(this, ui->OutputMemo1);
    m_rules.addSpace(*ui->OutputMemo1, ui->RightToLeftCheckBox->isChecked());
}

void TOrvalis::RightToLeftCheckBoxClick()
{
    ui->OutputMemo1->setRightJustified(ui->RightToLeftCheckBox->isChecked());
    m_meanings->phraseMeaningDue();
}

void TOrvalis::OutputMemo1KeyDown(QObject*, quint16& key, Qt::KeyboardModifiers)
{
    m_rules.caretXBefore = qint16(ui->OutputMemo1->caretX());
    m_keyboard->controlKeyDown(key);
    if (ui->RightToLeftCheckBox->isChecked())
        m_rules.rightToLeftKeyDown(*ui->OutputMemo1, key);
}

void TOrvalis::OutputMemo1KeyUp(QObject*, quint16& key, Qt::KeyboardModifiers)
{
    m_keyboard->controlKeyUp(key);
    if (ui->RightToLeftCheckBox->isChecked())
        m_rules.rightToLeftKeyUp(*ui->OutputMemo1, key);
}

void TOrvalis::SelectSizeSpinButtonDownClick()
{
    if (m_screenFontSize <= MinScreenFontSize)
        return;
    --m_screenFontSize;
    showScreenFontSize();
    UpdateKeyboard();
}

void TOrvalis::SelectSizeSpinButtonUpClick()
{
    if (m_screenFontSize >= MaxScreenFontSize)
        return;
    ++m_screenFontSize;
    showScreenFontSize();
    UpdateKeyboard();
}

void TOrvalis::ExportFontComboBoxChange()
{
    m_fontBar->exportNameEdited();
    UpdateKeyboard();
}

void TOrvalis::ExportSizeComboBoxChange()
{
    m_fontBar->exportSizeEdited();
}

void TOrvalis::WPFontComboBoxChange()
{
    m_fontBar->wpNameEdited();
}

void TOrvalis::WPSizeComboBoxChange()
{
    m_fontBar->wpSizeEdited();
}

void TOrvalis::ChangeExportFont1Click()
{
    m_fontBar->changeExportFont();
    UpdateKeyboard();
}

void TOrvalis::ChangeWPFont1Click()
{
    m_fontBar->changeWPFont();
}

// The phrase goes out and the program minimises: nothing waits for the word
// processor.
void TOrvalis::SpeedButton2Click()
{
    if (!WordLink::hasPhrase(*ui->OutputMemo1))
        return;
    if (m_exportAsUnicode) {
        exportUnicode();
        return;
    }
    m_wordLink->exportBytes(*ui->OutputMemo1, {exportFont().name(), m_fontBar->exportSizeText()},
                            wordProcessorFont());
    showMinimized();
}

// The same steps with the phrase as Unicode text, in the Unicode font. Until
// the user has answered the question, if one is asked, nothing has changed;
// Cancel leaves it so.
void TOrvalis::exportUnicode()
{
    const std::optional<QString> text = unicodeTextToSend(ui->OutputMemo1->text(), u"&Export"_s);
    if (!text)
        return;
    m_wordLink->exportText(*ui->OutputMemo1, *text,
                           {unicodeFontName(), m_fontBar->exportSizeText()}, wordProcessorFont());
    showMinimized();
}

ExportFont TOrvalis::wordProcessorFont() const
{
    return {wpFont().name(), m_fontBar->wpSizeText()};
}

// A confirm in the question changes the family's meanings, which the keys
// then show.
std::optional<QString> TOrvalis::unicodeTextToSend(const QByteArray& phrase,
                                                   const QString& goButton)
{
    const QString family = exportFont().name();
    const std::shared_ptr<const FontMap> before = m_fontMaps->current(family);
    std::optional<QString> text = UnicodeOut::textToSend(
        *m_fontMaps, family, phrase, ui->RightToLeftCheckBox->isChecked(), goButton, this);
    if (m_fontMaps->current(family) != before)
        m_meanings->meaningsDue();
    return text;
}

QString TOrvalis::unicodeFontName()
{
    return UnicodeOut::fontFamily(*m_fontMaps, exportFont().name(), m_unicodeFontName);
}

void TOrvalis::Export1Click()
{
    SpeedButton2Click();
}

// The selection, or the whole phrase when nothing is selected; the ordinary
// Copy stays as it is (the bytes as Windows-1252).
void TOrvalis::CopyAsUnicode1Click()
{
    PhraseBox* memo = ui->OutputMemo1;
    const QByteArray phrase =
        memo->textCursor().hasSelection() ? memo->selectedBytes() : memo->text();
    if (phrase.isEmpty())
        return;
    if (const std::optional<QString> text = unicodeTextToSend(phrase, u"&Copy"_s))
        UnicodeOut::toClipboard(*text);
}

void TOrvalis::ExportAsUnicode1Click()
{
    m_exportAsUnicode = ui->ExportAsUnicode1->isChecked();
}

void TOrvalis::UnicodeFont1Click()
{
    if (const std::optional<QString> family = UnicodeOut::chooseFontFamily(unicodeFontName(), this))
        m_unicodeFontName = *family;
}

void TOrvalis::EditMap1Click()
{
    editMap(*m_fontMaps, exportFont(), this);
    m_meanings->meaningsDue();
}

void TOrvalis::SpeedButton1Click()
{
    m_wordLink->open();
}

void TOrvalis::Link1Click()
{
    SpeedButton1Click();
}

void TOrvalis::SpeedButton3Click()
{
    ui->OutputMemo1->clear();
}

void TOrvalis::Clear1Click()
{
    SpeedButton3Click();
}

void TOrvalis::SpeedButton4Click()
{
    m_auxiliary->showExtended();
}

void TOrvalis::ExtendedCharacterSet1Click()
{
    SpeedButton4Click();
}

void TOrvalis::About1Click()
{
    m_auxiliary->showAbout();
}

void TOrvalis::HelpClick()
{
    m_auxiliary->showHelp();
}

void TOrvalis::SpeedButton8Click()
{
    HelpClick();
}

void TOrvalis::SpeedButton7Click()
{
    ErrorBox::guard([this] {
        m_wordLink->close();
        saveSettings(
            SettingsToSave{exportFont().name(), m_fontBar->exportSizeText(), wpFont().name(),
                           wpFont().size(), m_screenFontSize, ui->RightToLeftCheckBox->isChecked()},
            *m_unicodeExportAtStart, UnicodeExportSettings{m_exportAsUnicode, m_unicodeFontName});
        close();
    });
}

void TOrvalis::Exit1Click()
{
    SpeedButton7Click();
}
