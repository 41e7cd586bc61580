// SPDX-License-Identifier: GPL-3.0-or-later
// The physical keyboard in the phrase box, right to left and left to right,
// in the fixture font: letters 10 px wide, the grave accent (`) without width.
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "platform/core/settings.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

class TestRightToLeft : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void keys_data();
    void keys();
    void heldKeyStepsBackOnce();
    void enterCarriesLongLinesWhole();
    void shiftInThePhraseBox();
    void switchingDirectionKeepsTheText();
    void accentWorkedExampleOnScreen();

private:
    // 15 points are 20 px: the letters are 10 px wide.
    void start(bool rightToLeft, qint16 exportSize = 15);
    void press(const QString& token);
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QCheckBox* direction() const { return m_main->findChild<QCheckBox*>(u"RightToLeftCheckBox"_s); }

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
};

void TestRightToLeft::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTest.ttf")) >= 0);
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

void TestRightToLeft::init()
{
    start(true);
}

void TestRightToLeft::start(bool rightToLeft, qint16 exportSize)
{
    StoredSettings settings;
    settings.exportFontName = u"Orvalis Test"_s;
    settings.exportFontSize = exportSize;
    settings.rightToLeft = rightToLeft;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
    QCOMPARE(QApplication::focusWidget(), memo());
}

// One keystroke, down and up: a printable character stands for itself;
// <Name> is a named key, <S-Name> the same with Shift held.
void TestRightToLeft::press(const QString& token)
{
    static const QHash<QString, Qt::Key> named = {
        {u"BS"_s, Qt::Key_Backspace}, {u"Del"_s, Qt::Key_Delete},   {u"Home"_s, Qt::Key_Home},
        {u"End"_s, Qt::Key_End},      {u"Ret"_s, Qt::Key_Return},   {u"Esc"_s, Qt::Key_Escape},
        {u"F5"_s, Qt::Key_F5},        {u"Ctrl"_s, Qt::Key_Control}, {u"Left"_s, Qt::Key_Left},
        {u"Right"_s, Qt::Key_Right},  {u"Up"_s, Qt::Key_Up},        {u"Ins"_s, Qt::Key_Insert},
        {u"Tab"_s, Qt::Key_Tab},      {u"Caps"_s, Qt::Key_CapsLock}};
    if (token.size() > 2 && token.startsWith(u'<')) {
        QString name = token.mid(1, token.size() - 2);
        const bool shift = name.startsWith(u"S-");
        if (shift)
            name = name.mid(2);
        QVERIFY2(named.contains(name), qPrintable(token));
        const QString text = name == u"Ret" ? u"\r"_s : name == u"BS" ? u"\b"_s : QString();
        QTest::sendKeyEvent(QTest::Click, memo(), named.value(name), text,
                            shift ? Qt::ShiftModifier : Qt::NoModifier);
        return;
    }
    // A character, possibly outside ASCII, as the keyboard would send it.
    const QChar c = token.at(0);
    const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128
                            ? Qt::Key(c.toUpper().unicode())
                            : (c == u'`' ? Qt::Key_QuoteLeft : Qt::Key(c.unicode()));
    QTest::sendKeyEvent(QTest::Click, memo(), key, QString(c), Qt::NoModifier);
}

void TestRightToLeft::keys_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selected");

    // Typing: each character lands left of the one before; the accent moves
    // behind the letter it was typed after.
    QTest::newRow("letter, accent, letter")
        << true << QByteArray() << 0 << 0 << u"l ` k"_s << QByteArray("kl`") << 0 << 0;
    QTest::newRow("an accent first stays where it is")
        << true << QByteArray() << 0 << 0 << u"` l"_s << QByteArray("l`") << 0 << 0;
    QTest::newRow("the accent at the left end with nothing to its left")
        << true << QByteArray("ab") << 0 << 0 << u"`"_s << QByteArray("a`b") << 0 << 0;
    QTest::newRow("a space is a character of its width")
        << true << QByteArray("l") << 0 << 0 << u"<Space>"_s << QByteArray("l") << 0 << 0;
    QTest::newRow("typed space goes in and steps back")
        << true << QByteArray("l") << 0 << 0 << u" "_s << QByteArray(" l") << 0 << 0;
    QTest::newRow("a national letter")
        << true << QByteArray("l") << 0 << 0 << u"\u00E9"_s << QByteArray("\xE9l") << 0 << 0;
    QTest::newRow("a glyph at 0xAD keeps its place like any letter")
        << true << QByteArray("l") << 0 << 0 << u"\u00AD"_s << QByteArray("\xADl") << 0 << 0;

    // Backspace and Delete remove the neighbour in reading order.
    QTest::newRow("Backspace removes the character read before the caret")
        << true << QByteArray("kl`") << 0 << 0 << u"<BS>"_s << QByteArray("l`") << 0 << 0;
    QTest::newRow("Delete removes the character read after the caret")
        << true << QByteArray("kl`") << 1 << 0 << u"<Del>"_s << QByteArray("l`") << 0 << 0;
    QTest::newRow("Delete at the start does nothing")
        << true << QByteArray("kl`") << 0 << 0 << u"<Del>"_s << QByteArray("kl`") << 0 << 0;
    QTest::newRow("Delete at the end")
        << true << QByteArray("abc") << 3 << 0 << u"<Del>"_s << QByteArray("ab") << 2 << 0;
    QTest::newRow("Backspace at the end deletes the last character")
        << true << QByteArray("abc") << 3 << 0 << u"<BS>"_s << QByteArray("ab") << 2 << 0;
    QTest::newRow("Backspace with a selection deletes its first character")
        << true << QByteArray("abcd") << 1 << 2 << u"<BS>"_s << QByteArray("acd") << 1 << 0;
    QTest::newRow("Delete with a selection deletes the character before it")
        << true << QByteArray("abcd") << 2 << 2 << u"<Del>"_s << QByteArray("acd") << 1 << 0;
    QTest::newRow("Delete leaves a selection from the start alone")
        << true << QByteArray("abcd") << 0 << 2 << u"<Del>"_s << QByteArray("abcd") << 0 << 2;

    // Enter: the part right of the caret, read first, stays on the upper line.
    QTest::newRow("Enter at the start of a line")
        << true << QByteArray("kl`") << 0 << 0 << u"<Ret>"_s << QByteArray("kl`\n") << 4 << 0;
    QTest::newRow("Enter inside a line")
        << true << QByteArray("pqrs") << 2 << 0 << u"<Ret>"_s << QByteArray("rs\npq") << 5 << 0;
    QTest::newRow("typing on goes on the new line")
        << true << QByteArray("kl`") << 0 << 0 << u"<Ret> a b"_s << QByteArray("kl`\nba") << 4 << 0;
    QTest::newRow("Enter on the second line")
        << true << QByteArray("ab\ncd") << 3 << 0 << u"<Ret>"_s << QByteArray("ab\ncd\n") << 6 << 0;

    // Home goes to the right end, where reading starts; End to the left end.
    QTest::newRow("Home goes right")
        << true << QByteArray("abc") << 1 << 0 << u"<Home>"_s << QByteArray("abc") << 3 << 0;
    QTest::newRow("End goes left")
        << true << QByteArray("abc") << 2 << 0 << u"<End>"_s << QByteArray("abc") << 0 << 0;
    QTest::newRow("Shift+Home selects toward the right end")
        << true << QByteArray("abcd") << 1 << 0 << u"<S-Home>"_s << QByteArray("abcd") << 1 << 3;
    QTest::newRow("Shift+End selects toward the left end")
        << true << QByteArray("abcd") << 3 << 0 << u"<S-End>"_s << QByteArray("abcd") << 0 << 3;

    // Keys that type nothing still step back on release; the editing and
    // navigation keys do not.
    QTest::newRow("Escape steps back")
        << true << QByteArray("abc") << 2 << 0 << u"<Esc>"_s << QByteArray("abc") << 1 << 0;
    QTest::newRow("a function key steps back")
        << true << QByteArray("abc") << 2 << 0 << u"<F5>"_s << QByteArray("abc") << 1 << 0;
    QTest::newRow("Control steps back")
        << true << QByteArray("abc") << 2 << 0 << u"<Ctrl>"_s << QByteArray("abc") << 1 << 0;
    QTest::newRow("Caps Lock steps back")
        << true << QByteArray("abc") << 2 << 0 << u"<Caps>"_s << QByteArray("abc") << 1 << 0;
    QTest::newRow("stepping back over an accent moves it right")
        << true << QByteArray("a`b") << 2 << 0 << u"<Esc>"_s << QByteArray("ab`") << 1 << 0;
    QTest::newRow("Left moves as usual")
        << true << QByteArray("abc") << 2 << 0 << u"<Left>"_s << QByteArray("abc") << 1 << 0;
    QTest::newRow("Right moves as usual")
        << true << QByteArray("abc") << 1 << 0 << u"<Right>"_s << QByteArray("abc") << 2 << 0;
    QTest::newRow("Up and Insert stay")
        << true << QByteArray("abc") << 2 << 0 << u"<Up> <Ins>"_s << QByteArray("abc") << 2 << 0;

    // Left to right the box is an ordinary edit box.
    QTest::newRow("left to right typing")
        << false << QByteArray() << 0 << 0 << u"l ` k"_s << QByteArray("l`k") << 3 << 0;
    QTest::newRow("left to right Backspace")
        << false << QByteArray("abc") << 2 << 0 << u"<BS>"_s << QByteArray("ac") << 1 << 0;
    QTest::newRow("left to right Delete at the start")
        << false << QByteArray("abc") << 0 << 0 << u"<Del>"_s << QByteArray("bc") << 0 << 0;
    QTest::newRow("left to right Home and End")
        << false << QByteArray("abc") << 1 << 0 << u"<End>"_s << QByteArray("abc") << 3 << 0;
    QTest::newRow("left to right Enter")
        << false << QByteArray("pqrs") << 2 << 0 << u"<Ret>"_s << QByteArray("pq\nrs") << 3 << 0;
    QTest::newRow("left to right Escape")
        << false << QByteArray("abc") << 2 << 0 << u"<Esc>"_s << QByteArray("abc") << 2 << 0;
}

void TestRightToLeft::keys()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, keys);
    QFETCH(QByteArray, expected);
    QFETCH(int, caret);
    QFETCH(int, selected);

    if (!rightToLeft)
        start(false);
    QCOMPARE(memo()->isRightJustified(), rightToLeft);
    memo()->setSelText(text);
    memo()->setSelStart(selStart);
    memo()->setSelLength(selLength);
    // "<Space>" is the named space key without its text: it types nothing.
    for (const QString& token : keys.split(QRegularExpression(u"(?<=\\S) (?=\\S)"_s))) {
        if (token == u"<Space>")
            continue;
        press(token);
    }
    QCOMPARE(memo()->text(), expected);
    QCOMPARE(memo()->selStart(), caret);
    QCOMPARE(int(memo()->textCursor().selectedText().size()), selected);
}

// Auto-repeat: a key-down per repeat, one key-up at the end (Qt sends the
// repeats as release/press pairs flagged auto-repeat).
void TestRightToLeft::heldKeyStepsBackOnce()
{
    memo()->setSelText("x");
    memo()->setSelStart(0);
    QTest::sendKeyEvent(QTest::Press, memo(), Qt::Key_A, u"a"_s, Qt::NoModifier);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s, true);
        QApplication::sendEvent(memo(), &up);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s, true);
        QApplication::sendEvent(memo(), &down);
    }
    QCOMPARE(memo()->text(), QByteArray("aaaax"));
    QCOMPARE(memo()->selStart(), 4);
    QTest::sendKeyEvent(QTest::Release, memo(), Qt::Key_A, u"a"_s, Qt::NoModifier);
    QCOMPARE(memo()->text(), QByteArray("aaaax"));
    QCOMPARE(memo()->selStart(), 3);
}

// Enter's exchange moves whole lines, also past 255 characters. (At 1 point
// the fixture's letters are half a pixel wide: 300 fit on one line.)
void TestRightToLeft::enterCarriesLongLinesWhole()
{
    start(true, 1);
    const QByteArray left = QByteArray(40, 'l');
    const QByteArray right = QByteArray(260, 'r');
    memo()->setSelText(left + right);
    QCOMPARE(memo()->lineFromChar(), 0);
    memo()->setSelStart(40);
    press(u"<Ret>"_s);
    QCOMPARE(memo()->text(), right + '\n' + left);
    QCOMPARE(memo()->selStart(), 301);
}

// The phrase box's own Shift handling agrees with the window's, and Shift
// never steps the caret.
void TestRightToLeft::shiftInThePhraseBox()
{
    auto* upper = m_main->findChild<QRadioButton*>(u"Upper"_s);
    memo()->setSelText("ab");
    memo()->setSelStart(1);
    QTest::keyPress(memo(), Qt::Key_Shift);
    QVERIFY(upper->isChecked());
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_Q, u"Q"_s, Qt::ShiftModifier);
    QTest::keyRelease(memo(), Qt::Key_Shift);
    QVERIFY(!upper->isChecked());
    QCOMPARE(memo()->text(), QByteArray("aQb"));
    QCOMPARE(memo()->selStart(), 1);
}

void TestRightToLeft::switchingDirectionKeepsTheText()
{
    for (const char* c : {"l", "`", "k"})
        press(QString::fromLatin1(c));
    QCOMPARE(memo()->text(), QByteArray("kl`"));
    const int rightX = memo()->caretX();
    direction()->setChecked(false);
    QVERIFY(!memo()->isRightJustified());
    QCOMPARE(memo()->text(), QByteArray("kl`"));
    QVERIFY(memo()->caretX() < rightX);
    press(u"m"_s);
    QCOMPARE(memo()->text(), QByteArray("mkl`"));
    QCOMPARE(memo()->selStart(), 1);
    direction()->setChecked(true);
    QVERIFY(memo()->isRightJustified());
    QCOMPARE(memo()->text(), QByteArray("mkl`"));
}

// On screen the reading starts at the right margin: the first letter typed is
// the rightmost, and the accent typed after it sits on it, left of its origin.
void TestRightToLeft::accentWorkedExampleOnScreen()
{
    for (const char* c : {"l", "`", "k"})
        press(QString::fromLatin1(c));
    const QTextBlock block = memo()->document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const int end = qRound(line.cursorToX(3));
    QVERIFY(end > memo()->viewport()->width() - 20); // at the right margin
    QCOMPARE(qRound(line.cursorToX(2)), end);        // the accent has no width
    QCOMPARE(qRound(line.cursorToX(1)), end - 10);
    QCOMPARE(qRound(line.cursorToX(0)), end - 20);
}

QTEST_MAIN(TestRightToLeft)
#include "tst_righttoleft.moc"
