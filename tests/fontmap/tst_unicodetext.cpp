// A phrase out as Unicode text: the reading order of a right-to-left line,
// the maps' contextual rules, the codes without a meaning, NFC.

#include "fontmap.h"
#include "readingorder.h"
#include "unicodetext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows are written with stand-ins: A B G D K for Hebrew letters (alef, bet,
// gimel, dalet, final kaf), ^ and = for the points qamats and dagesh, and
// <RLM>, <LRM> for the marks.
QString hebrew(QString text)
{
    const std::pair<QString, QString> letters[] = {
        {u"A"_s, u"\u05D0"_s}, {u"B"_s, u"\u05D1"_s},     {u"G"_s, u"\u05D2"_s},
        {u"D"_s, u"\u05D3"_s}, {u"K"_s, u"\u05DA"_s},     {u"^"_s, u"\u05B8"_s},
        {u"="_s, u"\u05BC"_s}, {u"<RLM>"_s, u"\u200F"_s}, {u"<LRM>"_s, u"\u200E"_s}};
    for (const auto& [from, to] : letters)
        text.replace(from, to);
    return text;
}

QString points(const QString& text)
{
    QStringList parts;
    for (const char32_t point : text.toUcs4())
        parts.append(u"U+%1"_s.arg(uint(point), 4, 16, QChar(u'0')).toUpper());
    return parts.join(u' ');
}

bool hasBidiControls(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x061C)
            return true;
    }
    return false;
}

QByteArray fixtureMap(const QString& name)
{
    QFile file(QStringLiteral(ORVALIS_MAP_FIXTURES) + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

const QString HebrewFixture = u"Orvalis Test Hebrew"_s;
const QString LatinNames = u"Orvalis Test Latin Names"_s;
const QString GreekFixture = u"Orvalis Test Greek"_s;
const QString UrwSymbol = u"Standard Symbols PS"_s;

} // namespace

class TestUnicodeText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void readingOrder_data();
    void readingOrder();
    void accentKeepsToItsLetter();

    void convert_data();
    void convert();
    void rightToLeftShowsAsTheBoxDid_data();
    void rightToLeftShowsAsTheBoxDid();
    void editsComeFirst();
    void longTextGoesThroughTheMap();

private:
    UnicodeText textFor(const QString& family, const QString& mapFixture = {});

    QTemporaryDir m_maps;
};

void TestUnicodeText::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith(u"fonts.conf"_s),
             "FONTCONFIG_FILE is not the test's own");
    QVERIFY(m_maps.isValid());
    for (const QString& family : {HebrewFixture, LatinNames, GreekFixture, UrwSymbol})
        QVERIFY2(FontMap::build(family, {}).isFontFound(), qPrintable(family));
}

// A map folder of its own for each family used with a map.
UnicodeText TestUnicodeText::textFor(const QString& family, const QString& mapFixture)
{
    const QString folder = m_maps.filePath(family);
    QDir().mkpath(folder);
    if (!mapFixture.isEmpty())
        writeFile(QDir(folder).filePath(family + u".map"_s), fixtureMap(mapFixture));
    return UnicodeText(std::make_shared<const FontMap>(FontMap::build(family, folder)));
}

void TestUnicodeText::readingOrder_data()
{
    QTest::addColumn<QString>("displayed"); // as the phrase box shows it, left to right
    QTest::addColumn<QString>("reading");

    const auto row = [](const char* name, const char* displayed, const char* reading) {
        QTest::newRow(name) << hebrew(QString::fromUtf8(displayed))
                            << hebrew(QString::fromUtf8(reading));
    };
    row("letters", "DGBA", "ABGD");
    row("letters and points", "GB^A=", "A=B^G");
    row("two points on one letter", "GB^=A", "AB^=G");
    row("digits inside", "B 12 34 A", "A 34 12 B");
    row("a decimal number inside", "B 1.5 A", "A 1.5 B");
    row("a percentage inside", "BA 10% G", "G 10% AB");
    row("Latin inside", "D abc G 123 BA^", "A^B 123 G abc D");
    row("Latin after digits needs a mark", "B 123 abc A", "A abc <RLM>123 B");
    row("brackets", "G (B) A", "A (B) G");
    row("brackets around the line", "(BA)", "(AB)");
    row("punctuation at both ends", ".BA,", ",AB.");
    row("a full stop at the end", "AB.", ".BA");
    row("a colon", "A: B", "B :A");
    row("a dash at the start", "- AB", "BA -");
    row("Latin with Hebrew inside", "x (A B) y", "y (B A) x");
    row("Latin alone", "abc def", "abc def");
    row("one letter", "A", "A");
    row("nothing", "", "");
}

// The line goes into reading order, and the bidirectional algorithm in a
// right-to-left paragraph shows exactly the line again.
void TestUnicodeText::readingOrder()
{
    QFETCH(QString, displayed);
    QFETCH(QString, reading);
    const QString read = ReadingOrder::ofText(displayed);
    QCOMPARE(points(read), points(reading));
    QVERIFY(!hasBidiControls(read));
    QCOMPARE(points(ReadingOrder::displayed(read)), points(displayed));
}

// An accent whose text is no combining mark (a spacing acute) still goes
// with the letter it sits on, not where its text alone would put it.
void TestUnicodeText::accentKeepsToItsLetter()
{
    const QList<ReadingOrder::Unit> line{
        {hebrew(u"B"_s), false}, {u"\u00B4"_s, true}, {hebrew(u"A"_s), false}};
    const QString read = ReadingOrder::apply(line, ReadingOrder::ofLine(line));
    QCOMPARE(points(read), points(hebrew(u"A"_s) + hebrew(u"B"_s) + u"\u00B4"_s));
}

void TestUnicodeText::convert_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map"); // fixture map installed for the family
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("presumedOk");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unmeant"); // the codes counted, with their counts
    QTest::addColumn<bool>("presumed");

    const QString none;
    QTest::newRow("Greek from the symbol font's glyph names")
        << UrwSymbol << none << "qwert"_ba << false << false << u"\u03B8\u03C9\u03B5\u03C1\u03C4"_s
        << none << false;
    QTest::newRow("a final sigma from the map's rule")
        << LatinNames << u"greek.map"_s << "logos. sas s"_ba << false << false
        << u"\u03BB\u03BF\u03B3\u03BF\u03C2. \u03C3\u03B1\u03C2 \u03C2"_s << none << false;
    QTest::newRow("an accent composed in NFC")
        << GreekFixture << none << "a`b"_ba << false << false << u"\u03AC\u03B2"_s << none << false;
    QTest::newRow("tab, line feed and carriage return pass as themselves")
        << GreekFixture << none << "a\tb\r\nd\n"_ba << false << false
        << u"\u03B1\t\u03B2\r\n\u03B4\n"_s << none << false;
    QTest::newRow("codes without meaning in private use, counted")
        << GreekFixture << none << "aoqoo\x81"_ba << false << false
        << u"\u03B1\uF06F\uF071\uF06F\uF06F\uF081"_s << u"0x6F x3, 0x71 x1, 0x81 x1"_s << false;
    QTest::newRow("presumed meanings are counted")
        << HebrewFixture << none << "ab 1"_ba << false << false << u"\uF061\uF062\uF020\uF031"_s
        << u"0x20 x1, 0x31 x1, 0x61 x1, 0x62 x1"_s << true;
    QTest::newRow("presumed meanings taken when asked")
        << HebrewFixture << none << "ab 1"_ba << false << true << u"ab 1"_s << none << false;
    // Typed right to left: kaf, alef, lamed, kaf; the box holds them the
    // other way round, and the map's rule sees the last kaf end the word.
    QTest::newRow("right to left through the map, final kaf")
        << HebrewFixture << u"hebrew.map"_s << "klak"_ba << true << false
        << u"\u05DB\u05D0\u05DC\u05DA"_s << none << false;
    QTest::newRow("right to left, a point behind its letter")
        << HebrewFixture << u"hebrew.map"_s << "ab`"_ba << true << false << u"\u05D1\u05B8\u05D0"_s
        << none << false;
    QTest::newRow("right to left, NFC orders the points")
        << HebrewFixture << u"hebrew.map"_s << "ab=`"_ba << true << false
        << u"\u05D1\u05B8\u05BC\u05D0"_s << none << false;
    QTest::newRow("right to left, digits keep their order")
        << HebrewFixture << u"hebrew.map"_s << "a 12 b"_ba << true << false << u"\u05D1 12 \u05D0"_s
        << none << false;
    QTest::newRow("right to left, brackets")
        << HebrewFixture << u"hebrew.map"_s << "g (b) a"_ba << true << false
        << u"\u05D0 (\u05D1) \u05D2"_s << none << false;
    QTest::newRow("right to left, line by line")
        << HebrewFixture << u"hebrew.map"_s << "ba\nkd"_ba << true << false
        << u"\u05D0\u05D1\n\u05D3\u05DA"_s << none << false;
    QTest::newRow("right to left, a code without meaning stays in place")
        << HebrewFixture << u"hebrew.map"_s << "a!b"_ba << true << false << u"\u05D1\uF021\u05D0"_s
        << u"0x21 x1"_s << false;
    QTest::newRow("left to right leaves a Hebrew phrase as typed")
        << HebrewFixture << u"hebrew.map"_s << "ab"_ba << false << false << u"\u05D0\u05D1"_s
        << none << false;
    QTest::newRow("an empty phrase")
        << GreekFixture << none << QByteArray() << true << false << QString() << none << false;
}

void TestUnicodeText::convert()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(QByteArray, phrase);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, presumedOk);
    QFETCH(QString, text);
    QFETCH(QString, unmeant);
    QFETCH(bool, presumed);

    const UnicodeText converter = textFor(family, map);
    const UnicodeText::Result result = converter.convert(phrase, {rightToLeft, presumedOk});
    QCOMPARE(points(result.text), points(text));
    QStringList counted;
    for (const uchar code : result.codesWithoutMeaning())
        counted.append(
            u"0x%1 x%2"_s.arg(QString::number(code, 16).toUpper().rightJustified(2, u'0'))
                .arg(result.unmeant[code]));
    QCOMPARE(counted.join(u", "_s), unmeant);
    QCOMPARE(result.hasPresumed(), presumed);
    QVERIFY(!hasBidiControls(result.text));
}

void TestUnicodeText::rightToLeftShowsAsTheBoxDid_data()
{
    QTest::addColumn<QByteArray>("phrase");
    QTest::newRow("letters and points") << "tv`lw= b`a"_ba;
    QTest::newRow("digits and brackets") << "(10) ab: g"_ba;
    QTest::newRow("punctuation at both ends") << ".ab,"_ba;
    QTest::newRow("a dash and a number") << "a - 3.5 b"_ba;
}

// What the box showed, code by code left to right, is what the
// bidirectional algorithm shows of the converted text.
void TestUnicodeText::rightToLeftShowsAsTheBoxDid()
{
    QFETCH(QByteArray, phrase);
    const UnicodeText converter = textFor(HebrewFixture, u"hebrew.map"_s);
    QString shown;
    for (const char c : phrase)
        shown += converter.unitText(uchar(c), false);
    const QString text = converter.convert(phrase, {true, false}).text;
    QCOMPARE(points(ReadingOrder::displayed(text).normalized(QString::NormalizationForm_C)),
             points(shown.normalized(QString::NormalizationForm_C)));
}

// The editor's entries decide before the map, code by code, and the
// contextual rules of each apply within its own runs.
void TestUnicodeText::editsComeFirst()
{
    const QString folder = m_maps.filePath(u"edits"_s);
    QDir().mkpath(folder);
    QVERIFY(writeFile(QDir(folder).filePath(LatinNames + u".map"_s), fixtureMap(u"greek.map"_s)));
    QVERIFY(writeFile(FontMap::editsPath(LatinNames, folder),
                      "EncodingName \"edits\"\npass(Byte_Unicode)\n"
                      "0x71 <> U+03D1 ; theta symbol\n0x6A <> U+03B8\n"
                      "0x6A / _ # <> U+03D1\n"_ba));
    const auto map = std::make_shared<const FontMap>(FontMap::build(LatinNames, folder));
    QVERIFY(map->editsError().isEmpty());
    QCOMPARE(map->meaning('q').source, FontMap::Source::Edits);
    const UnicodeText converter(map);
    // A run of the entries' codes ends where the map's codes start.
    QCOMPARE(points(converter.convert("qjjas"_ba, {}).text),
             points(u"\u03D1\u03B8\u03D1\u03B1\u03C2"_s));
}

// A text far longer than TECkit's output buffer converts whole.
void TestUnicodeText::longTextGoesThroughTheMap()
{
    const UnicodeText converter = textFor(LatinNames, u"greek.map"_s);
    const QByteArray phrase = QByteArray("abg ").repeated(100000);
    const QString text = converter.convert(phrase, {}).text;
    QCOMPARE(text, u"\u03B1\u03B2\u03B3 "_s.repeated(100000));
}

QTEST_APPLESS_MAIN(TestUnicodeText)
#include "tst_unicodetext.moc"
