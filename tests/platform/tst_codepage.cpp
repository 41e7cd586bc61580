// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/fontpages.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QStringDecoder>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

const QString SymbolFixture = u"Orvalis Test Symbol"_s;
const QString LatinFixture = u"Orvalis Test"_s;
const QString UrwSymbol = u"Standard Symbols PS"_s;
// The same URW design as a Type 1 file, whose glyph names give Unicode
// characters; it tells which glyph the OpenType file has for a code.
const QString UrwType1 = u"/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1"_s;

QByteArray allBytes()
{
    QByteArray bytes;
    for (int code = 0; code < 256; ++code)
        bytes.append(char(code));
    return bytes;
}

QFont pixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

struct Drawn {
    QString family;
    quint32 glyph = 0;
    QRawFont raw;
};

// What a text widget draws for one character: the font and glyph of its layout.
Drawn drawn(const QFont& font, QChar ch)
{
    QTextLayout layout(QString(ch), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1)
        return {};
    return {runs[0].rawFont().familyName(), runs[0].glyphIndexes()[0], runs[0].rawFont()};
}

// Outlines of one design in two file formats agree to a fraction of a pixel.
bool sameBox(const QRectF& a, const QRectF& b)
{
    const auto near = [](qreal x, qreal y) { return qAbs(x - y) < 0.5; };
    return near(a.left(), b.left()) && near(a.top(), b.top()) && near(a.width(), b.width()) &&
           near(a.height(), b.height());
}

} // namespace

class TestCodePage : public QObject {
    Q_OBJECT

private:
    bool m_symbolBeforeLoading = true;

private Q_SLOTS:
    void initTestCase();

    void roundTrip_data();
    void roundTrip();
    void symbolDetection_data();
    void symbolDetection();
    void laterFontsAreSeen();

    void symbolFixtureDrawsItsOwnGlyphs();
    void urwSymbolDrawsItsOwnGlyphs_data();
    void urwSymbolDrawsItsOwnGlyphs();

    void ansiPage_data();
    void ansiPage();
    void ansiPageMatchesWindows1252();
    void ansiByteRejectsOtherCharacters();

    void lineSeparatorsBecomeLineBreaks_data();
    void lineSeparatorsBecomeLineBreaks();
    void textEditSelectionKeepsLineBreaks();
    void charactersNotOnPageAreDropped();

    void pageChangeKeepsBytes_data();
    void pageChangeKeepsBytes();
    void equalPagesMapAlike();

    void fixtureMetrics_data();
    void fixtureMetrics();
};

void TestCodePage::initTestCase()
{
    m_symbolBeforeLoading = FontPages::forFamily(SymbolFixture).isSymbol();
    for (const char* file : {"/OrvalisTest.ttf", "/OrvalisTestSymbol.ttf"}) {
        const QString path = QStringLiteral(ORVALIS_FIXTURES) + QLatin1String(file);
        QVERIFY2(QFontDatabase::addApplicationFont(path) >= 0, qPrintable(path));
    }
    QCOMPARE(QFontInfo(QFont(LatinFixture)).family(), LatinFixture);
    QCOMPARE(QFontInfo(QFont(SymbolFixture)).family(), SymbolFixture);
}

void TestCodePage::roundTrip_data()
{
    QTest::addColumn<QString>("family");
    for (const QString& family :
         {u"System"_s, u"Liberation Serif"_s, UrwSymbol, LatinFixture, SymbolFixture})
        QTest::newRow(qPrintable(family)) << family;
}

void TestCodePage::roundTrip()
{
    QFETCH(QString, family);
    const CodePage page = FontPages::forFamily(family);

    QSet<QChar> seen;
    for (int code = 0; code < 256; ++code) {
        const QChar ch = page.toChar(uchar(code));
        QCOMPARE(page.toByte(ch), std::optional<uchar>(uchar(code)));
        seen.insert(ch);
        if (code < 0x20)
            QCOMPARE(ch.unicode(), char16_t(code));
    }
    QCOMPARE(seen.size(), 256);
    QCOMPARE(page.toChar(0), QChar(0));
    QCOMPARE(page.toChar('\n'), QChar(u'\n'));

    const QByteArray bytes = allBytes();
    const QString text = page.toText(bytes);
    QCOMPARE(text.size(), 256);
    QCOMPARE(page.toBytes(text), bytes);
}

void TestCodePage::symbolDetection_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("symbol");
    QTest::newRow("URW symbol font") << UrwSymbol << true;
    QTest::newRow("fixture with a (3,0) map") << SymbolFixture << true;
    QTest::newRow("Liberation Serif") << u"Liberation Serif"_s << false;
    QTest::newRow("Latin fixture") << LatinFixture << false;
    QTest::newRow("unknown name falls back") << u"System"_s << false;
}

void TestCodePage::symbolDetection()
{
    QFETCH(QString, family);
    QFETCH(bool, symbol);
    QCOMPARE(FontPages::forFamily(family).isSymbol(), symbol);
    QCOMPARE(FontPages::forFont(pixelFont(family, 20)).isSymbol(), symbol);
}

void TestCodePage::laterFontsAreSeen()
{
    // Asked before the fixture was loaded, the name fell back to an ordinary
    // font; a cached answer must not outlive the font database change.
    QVERIFY(!m_symbolBeforeLoading);
    QVERIFY(FontPages::forFamily(SymbolFixture).isSymbol());
}

void TestCodePage::symbolFixtureDrawsItsOwnGlyphs()
{
    const QFont font = pixelFont(SymbolFixture, 20);
    const QRawFont raw = QRawFont::fromFont(font);
    const CodePage page = FontPages::forFont(font);
    for (int code = 0x20; code < 256; ++code) {
        const Drawn glyph = drawn(font, page.toChar(uchar(code)));
        const QString where = u"code 0x"_s + QString::number(code, 16);
        QVERIFY2(glyph.family == SymbolFixture, qPrintable(where + u" drawn in "_s + glyph.family));
        // The fixture's glyph for symbol code c is glyph c - 0x1F.
        QVERIFY2(glyph.glyph == quint32(code - 0x1F), qPrintable(where));
        const QString symbolCode(QChar(0xF000 + code));
        QCOMPARE(glyph.glyph, raw.glyphIndexesForString(symbolCode).value(0));
    }
}

void TestCodePage::urwSymbolDrawsItsOwnGlyphs_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("unicode");
    QTest::newRow("0x61 is alpha") << 0x61 << 0x03B1;
    QTest::newRow("0x62 is beta") << 0x62 << 0x03B2;
    QTest::newRow("0x41 is Alpha") << 0x41 << 0x0391;
    QTest::newRow("0x22 is for all") << 0x22 << 0x2200;
    QTest::newRow("0xA5 is infinity") << 0xA5 << 0x221E;
    QTest::newRow("0xD6 is radical") << 0xD6 << 0x221A;
    QTest::newRow("0xE5 is summation") << 0xE5 << 0x2211;
}

void TestCodePage::urwSymbolDrawsItsOwnGlyphs()
{
    QFETCH(int, code);
    QFETCH(int, unicode);
    if (!QFileInfo::exists(UrwType1))
        QSKIP("the Type 1 URW symbol font is not installed");

    const QFont font = pixelFont(UrwSymbol, 100);
    const Drawn glyph = drawn(font, FontPages::forFont(font).toChar(uchar(code)));
    QVERIFY2(glyph.family.startsWith(UrwSymbol), qPrintable(glyph.family));
    QVERIFY(glyph.glyph != 0);

    const QRawFont type1(UrwType1, 100);
    QVERIFY(type1.isValid());
    const quint32 named = type1.glyphIndexesForString(QString(QChar(unicode))).value(0);
    QVERIFY(named != 0);
    const QRectF expected = type1.pathForGlyph(named).boundingRect();
    const QRectF actual = glyph.raw.pathForGlyph(glyph.glyph).boundingRect();
    QVERIFY2(sameBox(actual, expected),
             "the glyph drawn is not the one the font names for this code");
}

void TestCodePage::ansiPage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("unicode");
    QTest::newRow("0x80 is the euro sign") << 0x80 << 0x20AC;
    QTest::newRow("0x81 is undefined, kept as U+0081") << 0x81 << 0x0081;
    QTest::newRow("0x8A is S caron") << 0x8A << 0x0160;
    QTest::newRow("0x9D is undefined, kept as U+009D") << 0x9D << 0x009D;
    QTest::newRow("0x9F is Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("0xA0 is no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("0xE9 is e acute") << 0xE9 << 0x00E9;
    QTest::newRow("0x61 is a") << 0x61 << 0x0061;
}

void TestCodePage::ansiPage()
{
    QFETCH(int, code);
    QFETCH(int, unicode);
    for (const CodePage& page : {CodePage(), FontPages::forFamily(u"Liberation Serif"_s)}) {
        QCOMPARE(page.toChar(uchar(code)).unicode(), char16_t(unicode));
        QCOMPARE(page.toByte(QChar(unicode)), std::optional<uchar>(uchar(code)));
    }
    QCOMPARE(CodePage::ansiChar(uchar(code)).unicode(), char16_t(unicode));
    QCOMPARE(CodePage::ansiByte(QChar(unicode)), std::optional<uchar>(uchar(code)));
}

void TestCodePage::ansiPageMatchesWindows1252()
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        QSKIP("this Qt has no Windows-1252 decoder");
    const QByteArray bytes = allBytes();
    QCOMPARE(CodePage().toText(bytes), decoder.decode(bytes));
}

void TestCodePage::ansiByteRejectsOtherCharacters()
{
    for (char16_t u : {u'\u03B1', u'\uF061', u'\u0080', u'\u2029', u'\u0100'})
        QCOMPARE(CodePage::ansiByte(QChar(u)), std::nullopt);
    for (int code = 0; code < 256; ++code)
        QCOMPARE(CodePage::ansiByte(CodePage::ansiChar(uchar(code))), uchar(code));
}

void TestCodePage::lineSeparatorsBecomeLineBreaks_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("ANSI page") << LatinFixture;
    QTest::newRow("private use symbol page") << SymbolFixture;
    QTest::newRow("symbol codes page") << UrwSymbol;
}

void TestCodePage::lineSeparatorsBecomeLineBreaks()
{
    QFETCH(QString, family);
    const CodePage page = FontPages::forFamily(family);
    const QString line1 = page.toText("ab");
    const QString line2 = page.toText("cd");
    const QString text = line1 + QChar(QChar::ParagraphSeparator) + line2 +
                         QChar(QChar::LineSeparator) + line1 + QChar(u'\n') + line2;
    QCOMPARE(page.toBytes(text), QByteArray("ab\ncd\nab\ncd"));
}

void TestCodePage::textEditSelectionKeepsLineBreaks()
{
    const CodePage page = FontPages::forFamily(SymbolFixture);
    const QByteArray bytes("ab\ncd");
    QTextEdit edit;
    edit.setFont(QFont(SymbolFixture));
    edit.setPlainText(page.toText(bytes));
    edit.selectAll();
    const QString selected = edit.textCursor().selectedText();
    QVERIFY(selected.contains(QChar(QChar::ParagraphSeparator)));
    QCOMPARE(page.toBytes(selected), bytes);
    QCOMPARE(page.toBytes(edit.toPlainText()), bytes);
}

void TestCodePage::charactersNotOnPageAreDropped()
{
    const CodePage ansi;
    QCOMPARE(ansi.toBytes(u"a\u03B1b\uF061c"), QByteArray("abc"));
    QCOMPARE(ansi.toByte(QChar(0x03B1)), std::nullopt);

    const CodePage symbol = FontPages::forFamily(SymbolFixture);
    const QString text = symbol.toText("xy") + u"a\u20AC"_s;
    QCOMPARE(symbol.toBytes(text), QByteArray("xy"));
    QCOMPARE(symbol.toByte(QChar(u'a')), std::nullopt);
}

void TestCodePage::pageChangeKeepsBytes_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const QStringList families{u"Liberation Serif"_s, UrwSymbol, SymbolFixture};
    for (const QString& from : families) {
        for (const QString& to : families) {
            if (from != to)
                QTest::addRow("%s to %s", qPrintable(from), qPrintable(to)) << from << to;
        }
    }
}

void TestCodePage::pageChangeKeepsBytes()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const CodePage a = FontPages::forFamily(from);
    const CodePage b = FontPages::forFamily(to);
    const QByteArray bytes = allBytes();

    const QString textA = a.toText(bytes);
    QCOMPARE(a.toBytes(textA), bytes);
    const QString textB = b.toText(a.toBytes(textA));
    QCOMPARE(b.toBytes(textB), bytes);
    QCOMPARE(a.toBytes(a.toText(b.toBytes(textB))), bytes);
}

void TestCodePage::equalPagesMapAlike()
{
    const CodePage ansi;
    const CodePage liberation = FontPages::forFamily(u"Liberation Serif"_s);
    const CodePage urw = FontPages::forFamily(UrwSymbol);
    const CodePage fixture = FontPages::forFamily(SymbolFixture);
    QVERIFY(liberation == ansi);
    QVERIFY(FontPages::forFamily(LatinFixture) == ansi);
    QVERIFY(!(urw == ansi));
    QVERIFY(!(fixture == ansi));
    // Both are symbol pages, but they reach their glyphs by different
    // characters: text must be re-mapped between them.
    QCOMPARE_NE(urw.toChar('a'), fixture.toChar('a'));
    QVERIFY(!(urw == fixture));
}

void TestCodePage::fixtureMetrics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("advance");
    QTest::newRow("L is 10 px") << u"L"_s << 10.0;
    QTest::newRow("space is 10 px") << u" "_s << 10.0;
    QTest::newRow("grave accent is zero width") << u"`"_s << 0.0;
    QTest::newRow("acute accent is zero width") << u"\u00B4"_s << 0.0;
    QTest::newRow("L, accent, L is 20 px") << u"L`L"_s << 20.0;
    QTest::newRow("y diaeresis is 10 px") << u"\u00FF"_s << 10.0;
}

void TestCodePage::fixtureMetrics()
{
    QFETCH(QString, text);
    QFETCH(qreal, advance);
    const QFontMetricsF metrics(pixelFont(LatinFixture, 20));
    QCOMPARE(metrics.horizontalAdvance(text), advance);
    for (QChar ch : text)
        QVERIFY(metrics.inFont(ch));
}

QTEST_MAIN(TestCodePage)
#include "tst_codepage.moc"
