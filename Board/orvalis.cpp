#include "Board/orvalis.h"

#include "About/aboutbox.h"
#include "Board/exportsequence.h"
#include "Board/keybutton.h"
#include "Board/mapediting.h"
#include "Board/meaningspresenter.h"
#include "Board/unicodeout.h"
#include "Ext/extendform.h"
#include "meaning/fontmaps.h"
#include "platform/conversation/ddeclientconv.h"
#include "platform/conversation/ddenames.h"
#include "platform/core/numbers.h"
#include "platform/core/settings.h"
#include "platform/forms/activation.h"
#include "platform/forms/controls.h"
#include "platform/forms/designfonts.h"
#include "platform/forms/errorbox.h"
#include "platform/forms/fontdialog.h"
#include "platform/forms/fontpages.h"
#include "platform/forms/keyrouter.h"
#include "platform/forms/messagedlg.h"
#include "platform/forms/mouserouter.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screenfonts.h"
#include "platform/forms/virtualkey.h"
#include "platform/help/helpengine.h"
#include "ui_orvalis.h"

#include <QButtonGroup>
#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyledItemDelegate>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxListedSize = 127;
// The spin arrows keep the key face size within these; a size from the
// settings file may lie outside and is used as it is.
constexpr qint16 MinScreenFontSize = 1;
constexpr qint16 MaxScreenFontSize = 127;
const QColor Maroon(128, 0, 0);

QFont keyFaceFont(const char* family, int pixels)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// The decorative keys are always disabled: their black pictures are drawn in
// the greyed text colour so that they look as inactive as their captions.
QIcon greyedPicture(const QString& path, const QColor& grey)
{
    return Pictures::tinted(path, grey);
}

// The tool bar's pictures, those the layout names, drawn for the screen's
// scale rather than stretched.
void drawToolBarPictures(Ui::Orvalis& ui)
{
    const std::pair<QToolButton*, const char*> pictures[] = {
        {ui.SpeedButton2, "export"},   {ui.SpeedButton3, "clear"}, {ui.SpeedButton1, "link"},
        {ui.SpeedButton4, "extended"}, {ui.SpeedButton8, "help"},  {ui.SpeedButton7, "exit"}};
    for (const auto& [button, name] : pictures)
        button->setIcon(
            Pictures::icon(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1StringView(name))));
}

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

} // namespace

TOrvalis::TOrvalis(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      ui(new Ui::Orvalis), m_unicodeExportAtStart(std::make_unique<UnicodeExportSettings>()),
      DdeClientConv1(new DdeClientConv(DdeNames::Service, this)), m_keyRouter(new KeyRouter(this)),
      m_mouseRouter(new MouseRouter(this)), m_help(new HelpEngine(this)),
      m_fontMaps(new FontMaps(FontMaps::defaultMapsFolder(), this))
{
    ui->setupUi(this);
    drawToolBarPictures(*ui);
    // Alt+letter must reach the bar's own items, which a global menu bar
    // would take away.
    menuBar()->setNativeMenuBar(false);
    applyDesignFonts(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    createKeys();
    m_meanings = new MeaningsPresenter(
        *m_fontMaps, [this] { return m_exportFont.name(); }, m_keys, ui->OutputMemo1,
        ui->RightToLeftCheckBox, this);
    nameControls();
    // After connectControls: the combo boxes' line edits it puts in join the
    // focus chain where they are made, at its end.
    connectControls();
    setUpTabOrder();
    connectMenu();
    routeKeys();
    ActivationRecord::instance().setHandler(this, [this] {
        FormActivate();
        makeAuxiliaryWindowsAfterPaint();
    });
    FormCreate();
}

TOrvalis::~TOrvalis()
{
    delete ui;
}

void TOrvalis::createKeys()
{
    const CodePage page = ui->OutputMemo1->codePage();
    // The keys take their black captions from the keyboard panel rather than
    // each from a palette of its own: the style keeps a drawn button face for
    // each size and palette, and with one palette the first paint draws each
    // size of key once instead of all 58 faces.
    ui->Panel2->setPalette(withTextColor(ui->Panel2->palette(), Qt::black));
    for (const KeySpec& spec : keyTable()) {
        auto* key = new KeyButton(ui->Panel2);
        key->setObjectName(QStringLiteral("BitBtn%1").arg(spec.number));
        // The table places keys in the client area; the keyboard panel starts
        // at the tool bar's bottom edge.
        key->setGeometry(spec.geometry.translated(-ui->Panel2->x(), -ui->Panel2->y()));
        switch (spec.kind) {
        case KeyKind::Character:
            key->setFont(keyFaceFont("Arial", 13));
            key->setText(keyCaption(designedCode(spec), page));
            connect(key, &QPushButton::clicked, this, [this, &spec] { characterKeyClick(spec); });
            break;
        case KeyKind::SpaceBar:
            key->setFont(keyFaceFont("Arial", 15));
            key->setText(QString::fromLatin1(spec.caption));
            connect(key, &QPushButton::clicked, this, &TOrvalis::BitBtn56Click);
            break;
        case KeyKind::Decorative:
            key->setEnabled(false);
            key->setFont(keyFaceFont("System", 12));
            if (spec.picture) {
                key->setIcon(
                    greyedPicture(QString::fromLatin1(spec.picture),
                                  key->palette().color(QPalette::Disabled, QPalette::ButtonText)));
                key->setIconSize(QSize(32, 32));
            } else {
                key->setText(QString::fromLatin1(spec.caption));
            }
            break;
        }
        if (spec.pressHook)
            connect(key, &KeyButton::mousePressed, this,
                    [this, key](Qt::MouseButton button) { RightMouseButtonDown(key, button); });
        if (spec.releaseHook)
            connect(key, &KeyButton::mouseReleased, this,
                    [this, key](Qt::MouseButton button) { RightMouseButtonUp(key, button); });
        connect(key, &KeyButton::keyboardHoldEnded, this, &TOrvalis::shiftReleaseDue);
        m_keys[spec.number - 1] = key;
    }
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
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind == KeyKind::Decorative)
            m_keys[spec.number - 1]->setAccessibleName(decorativeKeyName(spec));
    }
    ui->OutputMemo1->setAccessibleName(QStringLiteral("Phrase"));
    ui->SelectSizeSpinButton->setRange(MinScreenFontSize, MaxScreenFontSize);
}

void TOrvalis::setUpTabOrder()
{
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (KeyButton* key : m_keys)
        chain(key);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->OutputMemo1, ui->Upper, ui->Lower, ui->RightToLeftCheckBox, ui->SelectSizeEditBox,
             ui->SelectSizeSpinButton, ui->ExportFontComboBox, ui->ExportSizeComboBox,
             ui->WPFontComboBox, ui->WPSizeComboBox})
        chain(w);
}

void TOrvalis::connectControls()
{
    connect(m_fontMaps, &FontMaps::mapFailed, this, &TOrvalis::reportMapFailure);
    Controls::onClick(ui->Upper, [this] { UpperClick(); });
    Controls::onClick(ui->Lower, [this] { LowerClick(); });
    Controls::checkedIsTabStop(ui->Upper);
    Controls::checkedIsTabStop(ui->Lower);
    Controls::onClick(ui->RightToLeftCheckBox, [this] { RightToLeftCheckBoxClick(); });
    Controls::onUserChange(ui->ExportFontComboBox, [this] { ExportFontComboBoxChange(); });
    Controls::onUserChange(ui->ExportSizeComboBox, [this] { ExportSizeComboBoxChange(); });
    Controls::onUserChange(ui->WPFontComboBox, [this] { WPFontComboBoxChange(); });
    Controls::onUserChange(ui->WPSizeComboBox, [this] { WPSizeComboBoxChange(); });
    for (QComboBox* box :
         {ui->ExportFontComboBox, ui->ExportSizeComboBox, ui->WPFontComboBox, ui->WPSizeComboBox}) {
        box->setCompleter(nullptr); // a typed name is taken as it is typed
        box->setItemDelegate(new FixedRowDelegate(box));
    }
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
    m_aboutBox = about;
    m_extendForm = extend;
    if (!m_extendForm)
        return;
    m_extendForm->setExportFontName([this] { return m_exportFont.name(); });
    m_extendForm->setFontMaps(m_fontMaps);
    m_extendForm->setAddToPhrase(
        [this](uchar code) { AddToPhrase(ui->Upper, ui->RightToLeftCheckBox, code, code); });
}

void TOrvalis::setAuxiliaryWindowMaker(std::function<void()> make)
{
    m_makeAuxiliaryWindows = std::move(make);
}

// Runs right after the first FormActivate. On X the activation follows the
// first paint, so the window's first picture is already on the screen; the
// keys' new faces that FormActivate has asked for are drawn at once rather
// than after the auxiliary windows, and then those are made, before any
// event of the user is handled. Where a window system activates the window
// before drawing it, they are made before the first paint, as they would
// have been at creation.
void TOrvalis::makeAuxiliaryWindowsAfterPaint()
{
    if (!m_makeAuxiliaryWindows)
        return;
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
    needAuxiliaryWindows();
}

void TOrvalis::needAuxiliaryWindows()
{
    if (const std::function<void()> make = std::exchange(m_makeAuxiliaryWindows, {}))
        make();
}

void TOrvalis::applySettings(const StoredSettings& settings)
{
    m_wpFont.setName(settings.wpFontName);
    m_wpFont.setSize(settings.wpFontSize);
    m_exportFont.setName(settings.exportFontName);
    m_exportFont.setSize(settings.exportFontSize);
    m_screenFontSize = settings.screenFontSize;
    fillFontBar();
    ui->RightToLeftCheckBox->setChecked(settings.rightToLeft);
    ui->Lower->setChecked(true);
    *m_unicodeExportAtStart = settings.unicodeExport;
    m_exportAsUnicode = settings.unicodeExport.exportAsUnicode;
    ui->ExportAsUnicode1->setChecked(m_exportAsUnicode);
    m_unicodeFontName = settings.unicodeExport.fontName;
}

void TOrvalis::fillFontBar()
{
    ui->ExportFontComboBox->setEditText(m_exportFont.name());
    ui->ExportSizeComboBox->setEditText(QString::number(m_exportFont.size()));
    setMemoPointSize(m_exportFont.size());
    ui->WPFontComboBox->setEditText(m_wpFont.name());
    ui->WPSizeComboBox->setEditText(QString::number(m_wpFont.size()));
}

void TOrvalis::setMemoPointSize(int points)
{
    QFont memoFont = ui->OutputMemo1->font();
    memoFont.setPixelSize(DialogFont::pixelHeight(points));
    ui->OutputMemo1->setPhraseFont(memoFont);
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
    const QCursor hand =
        Pictures::cursor(QStringLiteral(":/MYCURSOR.xpm"), {0, 0}, devicePixelRatio());
    for (KeyButton* key : m_keys)
        key->setCursor(hand);
    const QStringList fonts = screenFonts();
    QStringList sizes;
    for (int size = 1; size <= MaxListedSize; ++size)
        sizes.append(QString::number(size));
    ui->ExportFontComboBox->addItems(fonts);
    ui->ExportSizeComboBox->addItems(sizes);
    ui->WPFontComboBox->addItems(fonts);
    ui->WPSizeComboBox->addItems(sizes);
}

void TOrvalis::FormActivate()
{
    DdeClientConv1->setServiceApplication(QStringLiteral("word"));
    DdeClientConv1->openLink();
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
    // The export font alone draws the phrase and the faces: a glyph that it
    // lacks is not taken from another font.
    QFont memoFont = ui->OutputMemo1->font();
    memoFont.setFamily(m_exportFont.name());
    memoFont.setStyleStrategy(QFont::NoFontMerging);
    ui->OutputMemo1->setPhraseFont(memoFont);
    m_exportFont.setSize(m_screenFontSize);
    ui->OutputMemo1->setPalette(withTextColor(ui->OutputMemo1->palette(), Maroon));

    QFont face = m_exportFont.toQFont(DialogFont::pixelHeight(m_exportFont.size()));
    face.setStyleStrategy(QFont::NoFontMerging);
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Character)
            continue;
        KeyButton* key = m_keys[spec.number - 1];
        key->setFont(face);
        key->setPalette(withTextColor(key->palette(), m_exportFont.color));
    }
    relabel(ui->Upper->isChecked());
}

void TOrvalis::relabel(bool upper)
{
    // The faces are drawn through the code page of the export font, so a key
    // typing 'a' shows alpha in a Greek font.
    const CodePage page = FontPages::forFamily(m_exportFont.name());
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind == KeyKind::Character)
            m_keys[spec.number - 1]->setText(
                keyCaption(upper ? spec.shifted : spec.unshifted, page));
    }
    m_meanings->keysRelabelled(upper);
}

bool TOrvalis::event(QEvent* event)
{
    // The press may be one whose release went to another program.
    if (event->type() == QEvent::WindowBlocked && m_shiftDown)
        m_blockedWhileShiftDown =
            QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    else if (event->type() == QEvent::WindowUnblocked && m_blockedWhileShiftDown)
        caseAfterModal();
    return QMainWindow::event(event);
}

// Said once for each change of the file, and without stopping the user:
// the file's codes take their meanings from the font meanwhile, and the
// keys' tooltips keep the message.
void TOrvalis::reportMapFailure(const QString& family, const QString& mapFile,
                                const QString& message)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Orvalis"),
        QStringLiteral("Your map %1 for \"%2\" cannot be used: %3").arg(mapFile, family, message),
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
    if (key != VirtualKey::Shift)
        return;
    // A press after a spent one: that one's release went elsewhere.
    m_shiftReleaseSpent = false;
    if (!std::exchange(m_shiftDown, true))
        m_upperBeforeShift = ui->Upper->isChecked();
    switchToUpper();
}

// A key held down from the keyboard clicks when Space goes up. In a quick
// Shift+Space the Shift often goes up first; the layout it chose then stays
// until that click has typed the key's shifted code, and the key's release
// brings the Lower layout.
void TOrvalis::FormKeyUp(QObject*, quint16& key, Qt::KeyboardModifiers)
{
    if (key != VirtualKey::Shift)
        return;
    m_shiftDown = false;
    if (std::exchange(m_shiftReleaseSpent, false)) {
        // Not even the focused control's own Shift handling runs.
        key = VirtualKey::None;
        return;
    }
    for (const KeyButton* held : m_keys) {
        if (held->isHeldFromKeyboard()) {
            m_shiftReleaseDue = true;
            return;
        }
    }
    switchToLower();
}

// A modal box shown while Shift is down (Ctrl+Shift+C's question, or one
// that a Shift+click brings) has the keys while it shows, so the window never
// sees the Shift go up if it goes up then. Whatever the answer, the layout
// goes back to the one from before the Shift press; if Shift is still held,
// its release, which comes to this window, changes nothing.
void TOrvalis::caseAfterModal()
{
    m_blockedWhileShiftDown = false;
    m_shiftDown = false;
    m_shiftReleaseSpent = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (m_upperBeforeShift)
        switchToUpper();
    else
        switchToLower();
}

void TOrvalis::shiftReleaseDue()
{
    if (std::exchange(m_shiftReleaseDue, false))
        switchToLower();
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
    if (key == VirtualKey::Shift)
        switchToUpper();
    if (ui->RightToLeftCheckBox->isChecked())
        m_rules.rightToLeftKeyDown(*ui->OutputMemo1, key);
}

void TOrvalis::OutputMemo1KeyUp(QObject*, quint16& key, Qt::KeyboardModifiers)
{
    if (key == VirtualKey::Shift)
        switchToLower();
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
    m_exportFont.setName(ui->ExportFontComboBox->currentText());
    UpdateKeyboard();
}

// Both sizes come from the same text, converted twice; a text that is no
// integer stops the handler before either changes.
void TOrvalis::ExportSizeComboBoxChange()
{
    ErrorBox::guard([this] {
        m_exportFont.setSize(
            Numbers::low16(Numbers::strToInt(ui->ExportSizeComboBox->currentText())));
        setMemoPointSize(Numbers::low16(Numbers::strToInt(ui->ExportSizeComboBox->currentText())));
    });
}

void TOrvalis::WPFontComboBoxChange()
{
    m_wpFont.setName(ui->WPFontComboBox->currentText());
}

void TOrvalis::WPSizeComboBoxChange()
{
    ErrorBox::guard([this] {
        m_wpFont.setSize(Numbers::low16(Numbers::strToInt(ui->WPSizeComboBox->currentText())));
    });
}

// The dialog's answer is not looked at: after Cancel the boxes show the font
// as it was, at the size the dialog started with.
void TOrvalis::ChangeExportFont1Click()
{
    FontDialog::execute(m_exportFont, this);
    ui->ExportFontComboBox->setEditText(m_exportFont.name());
    ui->ExportSizeComboBox->setEditText(QString::number(m_exportFont.size()));
    UpdateKeyboard();
}

void TOrvalis::ChangeWPFont1Click()
{
    FontDialog::execute(m_wpFont, this);
    ui->WPFontComboBox->setEditText(m_wpFont.name());
    ui->WPSizeComboBox->setEditText(QString::number(m_wpFont.size()));
}

// The phrase goes through the clipboard, and with the commands as well; the
// word processor is told to paste it between a switch to the export font and
// one back to its own. Nothing waits for the word processor: the commands are
// on their way when the program minimises.
void TOrvalis::SpeedButton2Click()
{
    PhraseBox* memo = ui->OutputMemo1;
    if (memo->document()->isEmpty()) {
        MessageDlg::warning(QStringLiteral("Warning"),
                            QStringLiteral("You cannot export without a phase to send!"));
        return;
    }
    if (m_exportAsUnicode) {
        exportUnicode();
        return;
    }
    memo->selectAll();
    memo->copy();
    const ExportSequence sequence(DdeNames::Windows1252Text, memo->selectedBytes(),
                                  {m_exportFont.name(), ui->ExportSizeComboBox->currentText()},
                                  wordProcessorFont());
    sequence.sendTo(*DdeClientConv1);
    memo->setSelText(QByteArray());
    showMinimized();
}

// The same steps with the phrase as Unicode text: the clipboard and the poke
// carry the text (the poke the whole of it, as UTF-8), and the paste goes in
// the Unicode font. Until the user has answered the question, if one is
// asked, nothing has changed; Cancel leaves it so.
void TOrvalis::exportUnicode()
{
    PhraseBox* memo = ui->OutputMemo1;
    const std::optional<QString> text = unicodeTextToSend(memo->text(), u"&Export"_s);
    if (!text)
        return;
    memo->selectAll();
    UnicodeOut::toClipboard(*text);
    const ExportSequence sequence(DdeNames::Utf8Text, text->toUtf8(),
                                  {unicodeFontName(), ui->ExportSizeComboBox->currentText()},
                                  wordProcessorFont());
    sequence.sendTo(*DdeClientConv1);
    memo->setSelText(QByteArray());
    showMinimized();
}

ExportFont TOrvalis::wordProcessorFont() const
{
    return {m_wpFont.name(), ui->WPSizeComboBox->currentText()};
}

// A confirm in the question changes the family's meanings, which the keys
// then show.
std::optional<QString> TOrvalis::unicodeTextToSend(const QByteArray& phrase,
                                                   const QString& goButton)
{
    const std::shared_ptr<const FontMap> before = m_fontMaps->forFamily(m_exportFont.name());
    std::optional<QString> text =
        UnicodeOut::textToSend(*m_fontMaps, m_exportFont.name(), phrase,
                               ui->RightToLeftCheckBox->isChecked(), goButton, this);
    if (m_fontMaps->forFamily(m_exportFont.name()) != before)
        m_meanings->meaningsDue();
    return text;
}

QString TOrvalis::unicodeFontName()
{
    return UnicodeOut::fontFamily(*m_fontMaps, m_exportFont.name(), m_unicodeFontName);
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
    editMap(*m_fontMaps, m_exportFont, this);
    m_meanings->meaningsDue();
}

void TOrvalis::SpeedButton1Click()
{
    DdeClientConv1->setServiceApplication(QStringLiteral("word"));
    DdeClientConv1->openLink();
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
    needAuxiliaryWindows();
    if (m_extendForm)
        ActivationRecord::instance().showModal(m_extendForm);
}

void TOrvalis::ExtendedCharacterSet1Click()
{
    SpeedButton4Click();
}

void TOrvalis::About1Click()
{
    needAuxiliaryWindows();
    if (m_aboutBox)
        ActivationRecord::instance().showModal(m_aboutBox);
}

// The help file's name is set on every request, whichever command comes
// first; the help window reports a file it cannot show.
void TOrvalis::HelpClick()
{
    m_help->setHelpFile(QStringLiteral("Orvalis.hlp"));
    m_help->showContents();
}

void TOrvalis::SpeedButton8Click()
{
    HelpClick();
}

void TOrvalis::SpeedButton7Click()
{
    ErrorBox::guard([this] {
        DdeClientConv1->closeLink();
        saveSettings(SettingsToSave{m_exportFont.name(), ui->ExportSizeComboBox->currentText(),
                                    m_wpFont.name(), m_wpFont.size(), m_screenFontSize,
                                    ui->RightToLeftCheckBox->isChecked()},
                     *m_unicodeExportAtStart,
                     UnicodeExportSettings{m_exportAsUnicode, m_unicodeFontName});
        close();
    });
}

void TOrvalis::Exit1Click()
{
    SpeedButton7Click();
}
