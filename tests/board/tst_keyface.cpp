// SPDX-License-Identifier: GPL-3.0-or-later
// The key faces: the export font at the key face size, the spin arrows that
// step it, and what the phrase box takes from the export font.
#define QTEST_QPA_MOUSE_HANDLING

#include "Board/keybutton.h"
#include "Board/keytable.h"
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "Board/spinbutton.h"
#include "mainwindow.h"
#include "platform/core/codepage.h"
#include "platform/core/settings.h"
#include "platform/forms/dialogfont.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A bracket key's face in one layout, and the code whose glyph the face would
// show if it were drawn mirrored.
struct BracketFace {
    int key;
    bool upper;
    uchar code;
    uchar mirror;
};
constexpr BracketFace BracketFaces[] = {
    {10, true, '(', ')'}, {11, true, ')', '('}, {26, false, '[', ']'}, {27, false, ']', '['},
    {26, true, '{', '}'}, {27, true, '}', '{'}, {50, true, '<', '>'},  {51, true, '>', '<'},
};

} // namespace

class TestKeyFace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void updateKeyboard();
    void symbolFontGlyphsOnTheKeys();
    void bracketFacesRightToLeft_data();
    void bracketFacesRightToLeft();
    void spinSteps_data();
    void spinSteps();
    void sizeBoxIsDisplayOnly();
    void arrowsByMouse();
    void arrowsByKeyboard();
    void heldArrowRepeats();
    void heldArrowStopsOffTheArrow();

private:
    void start(const QString& font, qint16 screenSize, qint16 exportSize = 12);
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QLineEdit* sizeBox() const { return m_main->findChild<QLineEdit*>(u"SelectSizeEditBox"_s); }
    SpinButton* spin() const { return m_main->findChild<SpinButton*>(u"SelectSizeSpinButton"_s); }
    void showLayout(bool upper) const
    {
        m_main->findChild<QRadioButton*>(upper ? u"Upper"_s : u"Lower"_s)->setChecked(true);
    }
    QPoint upArrow() const { return {spin()->width() / 2, 4}; }
    QPoint downArrow() const { return {spin()->width() / 2, spin()->height() - 4}; }
    void checkFaces(const QString& family, int pixels) const;

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
};

void TestKeyFace::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTestSymbol.ttf")) >= 0);
}

void TestKeyFace::start(const QString& font, qint16 screenSize, qint16 exportSize)
{
    StoredSettings settings;
    settings.exportFontName = font;
    settings.exportFontSize = exportSize;
    settings.screenFontSize = screenSize;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
}

void TestKeyFace::checkFaces(const QString& family, int pixels) const
{
    for (const KeySpec& spec : keyTable()) {
        const QFont font = m_main->key(spec.number)->font();
        switch (spec.kind) {
        case KeyKind::Character:
            QCOMPARE(font.family(), family);
            QCOMPARE(font.pixelSize(), pixels);
            break;
        case KeyKind::SpaceBar:
            QCOMPARE(font.family(), u"Arial"_s);
            QCOMPARE(font.pixelSize(), 15);
            break;
        case KeyKind::Decorative:
            QCOMPARE(font.family(), u"System"_s);
            QCOMPARE(font.pixelSize(), 12);
            break;
        }
    }
}

void TestKeyFace::updateKeyboard()
{
    start(u"Liberation Serif"_s, 12, 13);
    QCOMPARE(sizeBox()->text(), u"12"_s);
    checkFaces(u"Liberation Serif"_s, 16);
    // The phrase box takes the name and maroon; its size follows the export
    // size, which the export font's own size no longer holds.
    QCOMPARE(memo()->font().family(), u"Liberation Serif"_s);
    QCOMPARE(memo()->font().pixelSize(), 17);
    QCOMPARE(memo()->palette().color(QPalette::Active, QPalette::Text), QColor(128, 0, 0));
    QCOMPARE(memo()->palette().color(QPalette::Inactive, QPalette::Text), QColor(128, 0, 0));
    QCOMPARE(m_main->exportFont().size(), qint16(12));
    QCOMPARE(m_main->findChild<QComboBox*>(u"ExportSizeComboBox"_s)->currentText(), u"13"_s);

    m_main->SelectSizeSpinButtonUpClick();
    QCOMPARE(m_main->screenFontSize(), qint16(13));
    QCOMPARE(sizeBox()->text(), u"13"_s);
    checkFaces(u"Liberation Serif"_s, 17);
    QCOMPARE(m_main->exportFont().size(), qint16(13));
    QCOMPARE(memo()->font().pixelSize(), 17);
    QCOMPARE(m_main->key(56)->text(), u"space"_s);
}

// Each face is drawn through the export font's code page: the key typing 'q'
// shows the symbol font's glyph for code 0x71.
void TestKeyFace::symbolFontGlyphsOnTheKeys()
{
    start(u"Orvalis Test Symbol"_s, 12);
    QCOMPARE(m_main->key(16)->text(), u"  \uF071  "_s);
    QCOMPARE(m_main->key(8)->text(), u"  \uF037  "_s);
    QTest::mouseClick(m_main->key(16), Qt::LeftButton);
    QCOMPARE(memo()->text(), QByteArray("q"));
    QCOMPARE(memo()->toPlainText(), u"\uF071"_s);
    checkFaces(u"Orvalis Test Symbol"_s, 16);
}

void TestKeyFace::bracketFacesRightToLeft_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<bool>("turnedWhileShown");
    QTest::newRow("right to left from the start") << u"DejaVu Sans"_s << false;
    QTest::newRow("turned right to left while shown") << u"DejaVu Sans"_s << true;
    QTest::newRow("another font") << u"Liberation Serif"_s << false;
}

// A right-to-left interface (-reverse, or a Hebrew translation loaded at any
// time) leaves every key face as it is left to right, pixel for pixel: each
// key shows its own code's glyph, never the mirrored bracket that Qt's
// bidirectional text would draw, and types its own code.
void TestKeyFace::bracketFacesRightToLeft()
{
    QFETCH(QString, font);
    QFETCH(bool, turnedWhileShown);
    const auto leftToRightAgain =
        qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    start(font, 16);
    QList<QImage> leftToRight;
    for (const BracketFace& face : BracketFaces) {
        showLayout(face.upper);
        KeyButton* key = m_main->key(face.key);
        const QString caption = keyCaption(face.code, CodePage());
        QCOMPARE(key->text(), caption);
        leftToRight.append(key->grab().toImage());
        // The font draws the mirror otherwise, so a mirrored face would show.
        key->setText(keyCaption(face.mirror, CodePage()));
        QVERIFY(key->grab().toImage() != leftToRight.last());
        key->setText(caption);
    }

    if (turnedWhileShown) {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    } else {
        m_main.reset();
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        start(font, 16);
    }
    QCOMPARE(m_main->layoutDirection(), Qt::RightToLeft);
    qsizetype i = 0;
    for (const BracketFace& face : BracketFaces) {
        showLayout(face.upper);
        QVERIFY2(m_main->key(face.key)->grab().toImage() == leftToRight.at(i++),
                 qPrintable(u"the face of %1 on key %2 is not drawn as left to right"_s.arg(
                     QChar(char16_t(face.code)), QString::number(face.key))));
    }
    QByteArray typed;
    for (const BracketFace& face : BracketFaces) {
        showLayout(face.upper);
        QTest::mouseClick(m_main->key(face.key), Qt::LeftButton);
        typed.append(char(face.code));
    }
    QCOMPARE(memo()->text(), typed);
}

void TestKeyFace::spinSteps_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("steps"); // u: up arrow, d: down arrow
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("pixels");

    QTest::newRow("up from 12") << 12 << u"u"_s << QList<int>{13} << 17;
    QTest::newRow("down from 12") << 12 << u"dd"_s << QList<int>{11, 10} << 13;
    QTest::newRow("up stops at 127") << 126 << u"uu"_s << QList<int>{127, 127} << 169;
    QTest::newRow("down stops at 1") << 2 << u"dd"_s << QList<int>{1, 1} << 1;
    QTest::newRow("200 from the file: up does nothing") << 200 << u"u"_s << QList<int>{200} << 267;
    QTest::newRow("200 from the file: down steps from there")
        << 200 << u"dd"_s << QList<int>{199, 198} << 264;
    QTest::newRow("0 from the file: down does nothing") << 0 << u"d"_s << QList<int>{0} << 16;
    QTest::newRow("0 from the file: up steps to 1") << 0 << u"u"_s << QList<int>{1} << 1;
    QTest::newRow("-5 from the file: up steps by one") << -5 << u"uu"_s << QList<int>{-4, -3} << 4;
    QTest::newRow("32767 from the file: down steps from there")
        << 32767 << u"d"_s << QList<int>{32766} << 1000;
}

void TestKeyFace::spinSteps()
{
    QFETCH(int, stored);
    QFETCH(QString, steps);
    QFETCH(QList<int>, sizes);
    QFETCH(int, pixels);
    start(u"Liberation Sans"_s, qint16(stored));
    QCOMPARE(sizeBox()->text(), QString::number(stored));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps.at(i) == u'u')
            m_main->SelectSizeSpinButtonUpClick();
        else
            m_main->SelectSizeSpinButtonDownClick();
        QCOMPARE(m_main->screenFontSize(), qint16(sizes.at(i)));
        QCOMPARE(sizeBox()->text(), QString::number(sizes.at(i)));
    }
    checkFaces(u"Liberation Sans"_s, pixels);
}

void TestKeyFace::sizeBoxIsDisplayOnly()
{
    start(u"Liberation Sans"_s, 12);
    sizeBox()->setFocus();
    sizeBox()->selectAll();
    QTest::keyClicks(sizeBox(), u"99"_s);
    QCOMPARE(sizeBox()->text(), u"99"_s);
    QCOMPARE(m_main->screenFontSize(), qint16(12));
    checkFaces(u"Liberation Sans"_s, 16);
    m_main->SelectSizeSpinButtonUpClick();
    QCOMPARE(sizeBox()->text(), u"13"_s);
}

// A click fires on the release over the arrow that was pressed.
void TestKeyFace::arrowsByMouse()
{
    start(u"Liberation Sans"_s, 12);
    QTest::mouseClick(spin(), Qt::LeftButton, {}, upArrow());
    QCOMPARE(m_main->screenFontSize(), qint16(13));
    QTest::mouseClick(spin(), Qt::LeftButton, {}, downArrow());
    QTest::mouseClick(spin(), Qt::LeftButton, {}, downArrow());
    QCOMPARE(m_main->screenFontSize(), qint16(11));
    QTest::mousePress(spin(), Qt::LeftButton, {}, upArrow());
    QTest::mouseMove(spin(), downArrow());
    QTest::mouseRelease(spin(), Qt::LeftButton, {}, downArrow());
    QCOMPARE(m_main->screenFontSize(), qint16(11)); // released off the pressed arrow
    QTest::mouseClick(spin(), Qt::RightButton, {}, upArrow());
    QCOMPARE(m_main->screenFontSize(), qint16(11));
    QCOMPARE(sizeBox()->text(), u"11"_s);
}

void TestKeyFace::arrowsByKeyboard()
{
    start(u"Liberation Sans"_s, 12);
    spin()->setFocus();
    QTest::keyClick(spin(), Qt::Key_Up);
    QTest::keyClick(spin(), Qt::Key_Up);
    QCOMPARE(m_main->screenFontSize(), qint16(14));
    QTest::keyClick(spin(), Qt::Key_Down);
    QCOMPARE(m_main->screenFontSize(), qint16(13));
    QCOMPARE(sizeBox()->text(), u"13"_s);
}

// Held down, the first repeat comes no sooner than 400 ms after the press and
// the next ones no sooner than 100 ms apart; the release fires once more.
void TestKeyFace::heldArrowRepeats()
{
    start(u"Liberation Sans"_s, 12);
    QSignalSpy ups(spin(), &SpinButton::upClicked);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(spin(), Qt::LeftButton, {}, upArrow());
    QVERIFY(ups.wait(5000));
    const qint64 first = clock.elapsed();
    QVERIFY2(first >= SpinButton::FirstRepeatMs, qPrintable(QString::number(first)));
    QVERIFY(ups.wait(5000));
    QVERIFY(clock.elapsed() - first >= SpinButton::RepeatMs);
    const int repeats = int(ups.size());
    QTest::mouseRelease(spin(), Qt::LeftButton, {}, upArrow());
    QCOMPARE(int(ups.size()), repeats + 1);
    QCOMPARE(m_main->screenFontSize(), qint16(12 + repeats + 1));
    QVERIFY(!ups.wait(300)); // nothing more after the release
}

void TestKeyFace::heldArrowStopsOffTheArrow()
{
    start(u"Liberation Sans"_s, 12);
    QSignalSpy downs(spin(), &SpinButton::downClicked);
    QTest::mousePress(spin(), Qt::LeftButton, {}, downArrow());
    QTest::mouseMove(spin(), upArrow());
    QVERIFY(!downs.wait(700));
    QTest::mouseMove(spin(), downArrow());
    QVERIFY(downs.wait(5000)); // back on the arrow, it repeats again
    QTest::mouseMove(spin(), upArrow());
    const int fired = int(downs.size());
    QTest::mouseRelease(spin(), Qt::LeftButton, {}, upArrow());
    QCOMPARE(int(downs.size()), fired);
    QCOMPARE(m_main->screenFontSize(), qint16(12 - fired));
}

QTEST_MAIN(TestKeyFace)
#include "tst_keyface.moc"
