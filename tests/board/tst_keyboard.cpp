// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen keyboard: every key of the table clicked with the mouse, the
// faces, the geometry and the decorative keys.
#include "Board/keybutton.h"
#include "Board/keytable.h"
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "platform/core/settings.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void everyKeyTypesItsCode_data();
    void everyKeyTypesItsCode();
    void facesFollowTheLayout();
    void geometryAndLook();
    void physicalLayoutRightToLeft();
    void decorativeKeysDoNothing();
    void spaceBar();
    void rightToLeftWithAnAccent();
    void tabOrder();
    void tabOrderBothWays();
    void controlsAreNamed();
    void sizeArrowsAreASpinControl();

private:
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QRadioButton* radio(const char* name) const
    {
        return m_main->findChild<QRadioButton*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
};

void TestKeyboard::init()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    StoredSettings defaults;
    defaults.exportFontName = u"Liberation Sans"_s;
    m_main = showMainWindow(defaults);
    QVERIFY(m_main);
}

void TestKeyboard::everyKeyTypesItsCode_data()
{
    QTest::addColumn<bool>("upper");
    QTest::newRow("Lower layout") << false;
    QTest::newRow("Upper layout") << true;
}

// Each click goes to the end of the phrase: after the walk the phrase holds
// the 47 codes of the layout in key-number order, each followed by nothing
// else.
void TestKeyboard::everyKeyTypesItsCode()
{
    QFETCH(bool, upper);
    radio(upper ? "Upper" : "Lower")->setChecked(true);
    QByteArray expected;
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Character)
            continue;
        QTest::mouseClick(m_main->key(spec.number), Qt::LeftButton);
        expected.append(char(upper ? spec.shifted : spec.unshifted));
        QCOMPARE(memo()->text(), expected);
        QCOMPARE(QApplication::focusWidget(), memo()); // the caret is the phrase box's again
    }
    QCOMPARE(expected.size(), CharacterKeyCount);
}

void TestKeyboard::facesFollowTheLayout()
{
    QCOMPARE(m_main->key(28)->text(), u"  \\  "_s);
    QCOMPARE(m_main->key(8)->text(), u"  7  "_s);
    radio("Upper")->setChecked(true);
    QCOMPARE(m_main->key(28)->text(), u"  \u00A6  "_s); // broken bar, not the designed |
    QCOMPARE(m_main->key(8)->text(), u"  &&  "_s);      // shows a single ampersand
    QTest::mouseClick(m_main->key(28), Qt::LeftButton);
    QCOMPARE(memo()->text(), QByteArray("\xA6"));
    radio("Lower")->setChecked(true);
    QCOMPARE(m_main->key(16)->text(), u"  q  "_s);
}

void TestKeyboard::geometryAndLook()
{
    QWidget* client = m_main->centralWidget();
    const QCursor hand = m_main->key(1)->cursor();
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    QCOMPARE(hand.hotSpot(), QPoint(0, 0));
    for (const KeySpec& spec : keyTable()) {
        KeyButton* key = m_main->key(spec.number);
        QCOMPARE(key->objectName(), u"BitBtn%1"_s.arg(spec.number));
        const QRect inClient(key->mapTo(client, QPoint(0, 0)), key->size());
        QCOMPARE(inClient, spec.geometry);
        QCOMPARE(key->isEnabled(), spec.kind != KeyKind::Decorative);
        QCOMPARE(key->cursor().shape(), Qt::BitmapCursor);
        // No key has a hint; a character key's tooltip says what its code means,
        // starting with the code.
        if (spec.kind != KeyKind::Character) {
            QVERIFY(key->toolTip().isEmpty());
            continue;
        }
        QTRY_VERIFY(!key->toolTip().isEmpty());
        const uchar code = uchar(key->toolTip().section(u' ', 0, 0).toInt());
        QVERIFY2(code == spec.shifted || code == spec.unshifted, qPrintable(key->toolTip()));
        QCOMPARE(key->text(), keyCaption(code, CodePage()));
    }
    for (int number : {14, 15, 41, 42, 53})
        QVERIFY(!m_main->key(number)->icon().isNull());
    QCOMPARE(m_main->key(29)->text(), u"Caps"_s);
    QCOMPARE(m_main->key(54)->text(), u"cntrl"_s);
    QCOMPARE(m_main->key(57)->text(), u"alt"_s);
}

// A right-to-left interface mirrors the window as Qt mirrors it, but the
// keyboard is the picture of a real one: every key keeps its place (the `
// key first at the left of the top row), its face and its picture, and the
// whole keyboard looks as it does left to right, pixel for pixel, in both
// layouts.
void TestKeyboard::physicalLayoutRightToLeft()
{
    const auto leftToRightAgain =
        qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    QWidget* board = m_main->key(1)->parentWidget();
    QList<QImage> leftToRight;
    for (const char* layout : {"Lower", "Upper"}) {
        radio(layout)->setChecked(true);
        leftToRight.append(board->grab().toImage());
    }

    m_main.reset();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    StoredSettings defaults;
    defaults.exportFontName = u"Liberation Sans"_s;
    m_main = showMainWindow(defaults);
    QVERIFY(m_main);
    QCOMPARE(m_main->layoutDirection(), Qt::RightToLeft);
    QWidget* client = m_main->centralWidget();
    for (const KeySpec& spec : keyTable()) {
        KeyButton* key = m_main->key(spec.number);
        QCOMPARE(QRect(key->mapTo(client, QPoint(0, 0)), key->size()), spec.geometry);
    }
    QCOMPARE(m_main->key(1)->mapTo(client, QPoint(0, 0)), QPoint(14, 53));
    board = m_main->key(1)->parentWidget();
    QCOMPARE(board->geometry().left(), 0);
    QCOMPARE(board->width(), client->width());
    int i = 0;
    for (const char* layout : {"Lower", "Upper"}) {
        radio(layout)->setChecked(true);
        QVERIFY2(board->grab().toImage() == leftToRight.at(i++),
                 qPrintable(u"the %1 layout is not drawn as left to right"_s.arg(
                     QString::fromLatin1(layout))));
    }
}

void TestKeyboard::decorativeKeysDoNothing()
{
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Decorative)
            continue;
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            QTest::mouseClick(m_main->key(spec.number), button);
            QVERIFY(memo()->text().isEmpty());
            QVERIFY(radio("Lower")->isChecked());
        }
    }
}

void TestKeyboard::spaceBar()
{
    KeyButton* space = m_main->key(56);
    QCOMPARE(space->text(), u"space"_s);
    QCOMPARE(space->font().family(), u"Arial"_s);
    QCOMPARE(space->font().pixelSize(), 15);
    radio("Upper")->setChecked(true);
    QTest::mouseClick(m_main->key(30), Qt::LeftButton);
    QTest::mouseClick(space, Qt::LeftButton);
    QTest::mouseClick(m_main->key(30), Qt::LeftButton);
    QCOMPARE(memo()->text(), QByteArray("A A"));
    QCOMPARE(space->text(), u"space"_s);
    QCOMPARE(space->font().pixelSize(), 15);
}

// The worked example through the keys themselves, in the fixture font whose
// grave accent (the key left of 1) has no width.
void TestKeyboard::rightToLeftWithAnAccent()
{
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTest.ttf")) >= 0);
    StoredSettings settings;
    settings.exportFontName = u"Orvalis Test"_s;
    settings.exportFontSize = 15; // 20 px: 10 px letters
    settings.rightToLeft = true;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
    for (int number : {38, 1, 37}) // l, `, k
        QTest::mouseClick(m_main->key(number), Qt::LeftButton);
    QCOMPARE(memo()->text(), QByteArray("kl`"));
    QCOMPARE(memo()->selStart(), 0);
    radio("Upper")->setChecked(true);
    QTest::mouseClick(m_main->key(1), Qt::LeftButton); // ~ has a width: it stays in front
    QCOMPARE(memo()->text(), QByteArray("~kl`"));
}

// Key n takes tab position n - 1 ahead of the phrase box; the disabled keys
// are skipped by the focus chain.
void TestKeyboard::tabOrder()
{
    QWidget* w = m_main->key(1);
    for (const KeySpec& spec : keyTable()) {
        if (spec.number == 1)
            continue;
        w = w->nextInFocusChain();
        QCOMPARE(w, static_cast<QWidget*>(m_main->key(spec.number)));
    }
    QCOMPARE(w->nextInFocusChain(), static_cast<QWidget*>(memo()));
}

namespace {

// The control that has the focus: a combo box's line edit stands for the box.
QWidget* focusedControl()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && qobject_cast<QComboBox*>(focused->parentWidget()))
        return focused->parentWidget();
    return focused;
}

// Tab, or Shift+Tab with the Shift key going down and up around it as the
// user's does (the window sees the Shift and switches the case buttons).
void tab(bool back)
{
    if (!back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return;
    }
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// The keys that take input in key-number order, then the phrase box and the
// controls of the tool bar and font bar; the case buttons are one stop, the
// checked one (Shift held for Shift+Tab checks "Upper Case"). Shift+Tab
// walks the same way back.
void TestKeyboard::tabOrderBothWays()
{
    auto named = [this](const char* name) {
        return m_main->findChild<QWidget*>(QString::fromLatin1(name));
    };
    QList<QWidget*> forward{memo(),
                            named("Lower"),
                            named("RightToLeftCheckBox"),
                            named("SelectSizeEditBox"),
                            named("SelectSizeSpinButton"),
                            named("ExportFontComboBox"),
                            named("ExportSizeComboBox"),
                            named("WPFontComboBox"),
                            named("WPSizeComboBox")};
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Decorative)
            forward.append(m_main->key(spec.number));
    }
    QTRY_COMPARE(QApplication::focusWidget(), memo());
    for (qsizetype i = 1; i <= forward.size(); ++i) {
        tab(false);
        QCOMPARE(focusedControl(), forward[i % forward.size()]);
    }
    QList<QWidget*> backward = forward;
    backward[1] = named("Upper");
    for (qsizetype i = backward.size() - 1; i >= 0; --i) {
        tab(true);
        QCOMPARE(focusedControl(), backward[i]);
    }
    QVERIFY(radio("Lower")->isChecked()); // the Shift has gone up again
}

void TestKeyboard::controlsAreNamed()
{
    const QList<std::pair<const char*, QString>> hinted{
        {"SpeedButton2", u"Export Phrase To Word Processor"_s},
        {"SpeedButton3", u"Clear Edit Box"_s},
        {"SpeedButton1", u"Link To Word Processor"_s},
        {"SpeedButton4", u"Show Extended Character Set"_s},
        {"SpeedButton8", u"Orvalis Help"_s},
        {"SpeedButton7", u"Exit Orvalis"_s},
        {"SelectSizeEditBox", u"Screen Font Size"_s},
        {"SelectSizeSpinButton", u"Change Screen Font Size"_s},
    };
    for (const auto& [name, said] : hinted)
        QCOMPARE(accessibleName(m_main->findChild<QWidget*>(QString::fromLatin1(name))), said);
    const QList<std::pair<int, QString>> decorative{
        {14, u"Backspace (not used)"_s}, {15, u"Tab (not used)"_s},
        {29, u"Caps Lock (not used)"_s}, {41, u"Enter (not used)"_s},
        {42, u"Shift (not used)"_s},     {53, u"Shift (not used)"_s},
        {54, u"Control (not used)"_s},   {55, u"Alt (not used)"_s},
        {57, u"Alt (not used)"_s},       {58, u"Control (not used)"_s},
    };
    for (const auto& [number, said] : decorative)
        QCOMPARE(accessibleName(m_main->key(number)), said);
    QCOMPARE(accessibleName(memo()), u"Phrase"_s);
    // The captions stay as they are.
    QCOMPARE(m_main->key(54)->text(), u"cntrl"_s);
    QCOMPARE(m_main->key(56)->text(), u"space"_s);
}

void TestKeyboard::sizeArrowsAreASpinControl()
{
    auto* arrows = m_main->findChild<QWidget*>(u"SelectSizeSpinButton"_s);
    auto* box = m_main->findChild<QLineEdit*>(u"SelectSizeEditBox"_s);
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(arrows);
    QVERIFY(spin);
    QCOMPARE(spin->role(), QAccessible::SpinBox);
    QAccessibleValueInterface* value = spin->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 12);
    QCOMPARE(value->minimumValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 127);
    QAccessibleActionInterface* actions = spin->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(box->text(), u"13"_s);
    QCOMPARE(value->currentValue().toInt(), 13);
    QCOMPARE(m_main->screenFontSize(), 13);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    QCOMPARE(box->text(), u"11"_s);
    value->setCurrentValue(126);
    QCOMPARE(m_main->screenFontSize(), 126);
    value->setCurrentValue(500); // the arrows stop at 127
    QCOMPARE(value->currentValue().toInt(), 127);
    QCOMPARE(box->text(), u"127"_s);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
