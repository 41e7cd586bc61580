// SPDX-License-Identifier: GPL-3.0-or-later
// How characters enter the phrase box, left to right and right to left, with
// the fixture font whose letters are 10 px wide and whose grave accent (`) has
// no width.
#include "Board/phrasebox.h"
#include "Board/phraserules.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPhrase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void addCharacter_data();
    void addCharacter();
    void readingsFollowTheAdvanceWidths();
    void space_data();
    void space();
    void caretRequestsAreClamped();
    void clearOnEmptyDoesNothing();
    void fontChangeKeepsBytes();
    void typedTextBecomesBytes_data();
    void typedTextBecomesBytes();
    void clipboardTextIsWindows1252();
    void softHyphenCodeIsDrawnAndMeasured_data();
    void softHyphenCodeIsDrawnAndMeasured();

private:
    void setUpBox(const QByteArray& text, int selStart, int selLength);

    std::unique_ptr<PhraseBox> m_box;
    PhraseRules m_rules;
};

void TestPhrase::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTest.ttf")) >= 0);
}

void TestPhrase::init()
{
    m_box = std::make_unique<PhraseBox>();
    m_box->resize(607, 117);
    QFont font(u"Orvalis Test"_s);
    font.setPixelSize(20);
    m_box->setPhraseFont(font);
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    m_rules = PhraseRules();
}

void TestPhrase::setUpBox(const QByteArray& text, int selStart, int selLength)
{
    m_box->setSelText(text);
    m_box->setSelStart(selStart);
    m_box->setSelLength(selLength);
}

void TestPhrase::addCharacter_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("caret");

    QTest::newRow("left to right goes in typing order")
        << false << QByteArray() << 0 << 0 << QByteArray("abc") << QByteArray("abc") << 3;
    QTest::newRow("left to right leaves accents where typed")
        << false << QByteArray() << 0 << 0 << QByteArray("L`K") << QByteArray("L`K") << 3;
    QTest::newRow("left to right inserts at the caret")
        << false << QByteArray("ad") << 1 << 0 << QByteArray("bc") << QByteArray("abcd") << 3;
    QTest::newRow("left to right replaces the selection")
        << false << QByteArray("abcd") << 1 << 2 << QByteArray("x") << QByteArray("axd") << 2;
    QTest::newRow("right to left builds from the right")
        << true << QByteArray() << 0 << 0 << QByteArray("abc") << QByteArray("cba") << 0;
    QTest::newRow("right to left worked example: L1, accent, L2")
        << true << QByteArray() << 0 << 0 << QByteArray("L`K") << QByteArray("KL`") << 0;
    QTest::newRow("right to left accent follows its letter in the middle")
        << true << QByteArray("xy") << 1 << 0 << QByteArray("L`") << QByteArray("xL`y") << 1;
    QTest::newRow("right to left replaces the selection")
        << true << QByteArray("abcd") << 1 << 2 << QByteArray("x") << QByteArray("axd") << 1;
    QTest::newRow("right to left a lone accent stays")
        << true << QByteArray() << 0 << 0 << QByteArray("`") << QByteArray("`") << 0;
    QTest::newRow("code 0 deletes the selection and inserts nothing")
        << false << QByteArray("abcd") << 1 << 2 << QByteArray(1, '\0') << QByteArray("ad") << 1;
    QTest::newRow("right to left code 0 still steps back")
        << true << QByteArray("abcd") << 2 << 0 << QByteArray(1, '\0') << QByteArray("abcd") << 1;
    QTest::newRow("right to left code 0 never moves an accent")
        << true << QByteArray("a`b") << 2 << 0 << QByteArray(1, '\0') << QByteArray("a`b") << 1;
    QTest::newRow("right to left code 0 at the start reorders nothing")
        << true << QByteArray("abcd") << 0 << 0 << QByteArray(1, '\0') << QByteArray("abcd") << 0;
    QTest::newRow("right to left code 0xB4, the other zero-width accent")
        << true << QByteArray() << 0 << 0 << QByteArray("L\xB4") << QByteArray("L\xB4") << 0;
    QTest::newRow("right to left code 0xAD is a glyph of its width, not an accent")
        << true << QByteArray() << 0 << 0 << QByteArray("L\xAD") << QByteArray("\xADL") << 0;
}

void TestPhrase::addCharacter()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, expected);
    QFETCH(int, caret);

    m_box->setRightJustified(rightToLeft);
    setUpBox(text, selStart, selLength);
    for (char code : typed)
        m_rules.addCharacter(*m_box, uchar(code), rightToLeft);
    QCOMPARE(m_box->text(), expected);
    QCOMPARE(m_box->selStart(), caret);
}

// The worked example's readings: right-justified, each letter moves the caret
// 10 px left and the accent leaves it where it was.
void TestPhrase::readingsFollowTheAdvanceWidths()
{
    m_box->setRightJustified(true);
    const int margin = m_box->caretX();
    struct Step {
        char code;
        int before;
        int after;
    };
    for (const Step& step : {Step{'L', 0, -10}, Step{'`', -10, -10}, Step{'K', -10, -20}}) {
        m_rules.addCharacter(*m_box, uchar(step.code), true);
        QCOMPARE(m_rules.caretXBefore - margin, step.before);
        QCOMPARE(m_rules.caretXAfter - margin, step.after);
    }
}

void TestPhrase::space_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("caret");
    QTest::newRow("left to right") << false << QByteArray("ab `") << 3;
    QTest::newRow("right to left steps back and never reorders") << true << QByteArray("ab `") << 2;
}

// A space typed after an accent: the rules must not take it for one.
void TestPhrase::space()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, expected);
    QFETCH(int, caret);
    m_box->setRightJustified(rightToLeft);
    setUpBox("ab`", 2, 0);
    m_rules.caretXBefore = m_rules.caretXAfter = 7; // equal readings from an earlier key
    m_rules.addSpace(*m_box, rightToLeft);
    QCOMPARE(m_box->text(), expected);
    QCOMPARE(m_box->selStart(), caret);
}

void TestPhrase::caretRequestsAreClamped()
{
    setUpBox("abc", 0, 0);
    m_box->setSelStart(-5);
    QCOMPARE(m_box->selStart(), 0);
    m_box->setSelStart(99);
    QCOMPARE(m_box->selStart(), 3);
    m_box->setSelLength(10);
    QCOMPARE(m_box->selText(), QByteArray());
    m_box->setSelStart(1);
    m_box->setSelLength(10);
    QCOMPARE(m_box->selText(), QByteArray("bc"));
}

void TestPhrase::clearOnEmptyDoesNothing()
{
    int changes = 0;
    connect(m_box->document(), &QTextDocument::contentsChanged, this, [&changes] { ++changes; });
    m_box->clear();
    QCOMPARE(changes, 0);
    setUpBox("ab\ncd", 0, 0);
    m_box->clear();
    QCOMPARE(m_box->text(), QByteArray());
}

// The phrase is bytes: all 256 codes survive a change of the box's font to a
// symbol font and back, and so does the selection.
void TestPhrase::fontChangeKeepsBytes()
{
    QByteArray all;
    for (int code = 1; code < 256; ++code) {
        if (code != '\r')
            all.append(char(code));
    }
    setUpBox(all, 5, 3);
    QFont symbol(u"Standard Symbols PS"_s);
    symbol.setPixelSize(20);
    m_box->setPhraseFont(symbol);
    QVERIFY(m_box->codePage().isSymbol());
    QCOMPARE(m_box->text(), all);
    QCOMPARE(m_box->selText(), all.mid(5, 3));
    QFont plain(u"Orvalis Test"_s);
    plain.setPixelSize(20);
    m_box->setPhraseFont(plain);
    QCOMPARE(m_box->text(), all);
}

void TestPhrase::typedTextBecomesBytes_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("ordinary font") << u"Orvalis Test"_s;
    QTest::newRow("symbol font") << u"Standard Symbols PS"_s;
}

// The physical keyboard types Windows-1252 characters: each becomes its byte
// whatever the font draws for it; a character outside the code page types
// nothing.
void TestPhrase::typedTextBecomesBytes()
{
    QFETCH(QString, font);
    QFont f(font);
    f.setPixelSize(20);
    m_box->setPhraseFont(f);
    m_box->setFocus();
    for (QChar c : u"a\u20AC\u00E9\u03B1z"_s) // keyClicks knows ASCII only
        QTest::sendKeyEvent(QTest::Click, m_box.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(m_box->text(), QByteArray("a\x80\xE9z"));
    QTest::keyClick(m_box.get(), Qt::Key_Return);
    QTest::keyClick(m_box.get(), Qt::Key_Backspace);
    QTest::keyClick(m_box.get(), Qt::Key_Backspace);
    QCOMPARE(m_box->text(), QByteArray("a\x80\xE9"));
}

// Copy and paste carry the bytes as Windows-1252 text, so a symbol font's
// phrase reaches other programs as the codes its glyphs sit on.
void TestPhrase::clipboardTextIsWindows1252()
{
    QFont symbol(u"Orvalis Test Symbol"_s);
    symbol.setPixelSize(20);
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTestSymbol.ttf")) >= 0);
    m_box->setPhraseFont(symbol);
    QVERIFY(m_box->codePage().isSymbol());
    setUpBox("ab\x80\n\xFF", 0, 0);
    m_box->selectAll();
    m_box->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"ab\u20AC\n\u00FF"_s);
    m_box->clear();
    QGuiApplication::clipboard()->setText(u"x\r\ny\u00E9\u03B1"_s);
    m_box->paste();
    QCOMPARE(m_box->text(), QByteArray("x\ny\xE9"));
}

void TestPhrase::softHyphenCodeIsDrawnAndMeasured_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("fixture font, a 10 px box") << u"Orvalis Test"_s;
    QTest::newRow("Standard Symbols PS, an arrow") << u"Standard Symbols PS"_s;
}

// Qt would lay out U+00AD as an invisible soft hyphen; code 0xAD must show the
// font's glyph and advance the caret by its width, and stay byte 0xAD.
void TestPhrase::softHyphenCodeIsDrawnAndMeasured()
{
    QFETCH(QString, font);
    QFont f(font);
    f.setPixelSize(20);
    m_box->setPhraseFont(f);
    setUpBox("x", 1, 0);
    const int before = m_box->caretX();
    const QImage empty = m_box->viewport()->grab().toImage();
    m_box->setSelText("\xAD");
    QVERIFY(m_box->caretX() > before);
    if (font == u"Orvalis Test")
        QCOMPARE(m_box->caretX() - before, 10);
    const QRect cell(before, 0, m_box->caretX() - before, 40);
    const QImage drawn = m_box->viewport()->grab().toImage();
    QVERIFY(drawn.copy(cell) != empty.copy(cell));
    QCOMPARE(m_box->text(), QByteArray("x\xAD"));
    m_box->setSelText("y");
    QCOMPARE(m_box->text(), QByteArray("x\xADy"));
    m_box->setSelStart(1);
    m_box->setSelLength(2);
    QCOMPARE(m_box->selText(), QByteArray("\xADy"));
    m_box->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"\u00ADy"_s);
    m_box->setSelStart(0);
    m_box->paste();
    QCOMPARE(m_box->text(), QByteArray("\xADyx\xADy"));
    // The glyph is re-measured in the new font and keeps its byte.
    QFont other(font == u"Orvalis Test" ? u"Standard Symbols PS"_s : u"Orvalis Test"_s);
    other.setPixelSize(20);
    m_box->setPhraseFont(other);
    QCOMPARE(m_box->text(), QByteArray("\xADyx\xADy"));
    m_box->undo(); // the font change cannot be undone into the other page
    QCOMPARE(m_box->text(), QByteArray("\xADyx\xADy"));
}

QTEST_MAIN(TestPhrase)
#include "tst_phrase.moc"
