// SPDX-License-Identifier: GPL-3.0-or-later
// A phrase out as Unicode text: the reading order of a right-to-left line,
// the maps' contextual rules, the codes without a meaning, NFC.

#include "fixturefiles.h"
#include "meaning/fontmap.h"
#include "meaning/readingorder.h"
#include "meaning/unicodetext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

bool isMark(QChar c)
{
    return c == u'\u200E' || c == u'\u200F';
}

QString withoutMarks(QString text)
{
    text.removeIf(isMark);
    return text;
}

// The forms the maps choose by context as the codes' own: the final forms
// of Hebrew letters and of sigma, the minus sign for a hyphen. The
// bidirectional algorithm treats each pair alike.
QString formsFolded(QString text)
{
    const std::pair<char16_t, char16_t> forms[] = {{u'\u05DA', u'\u05DB'}, {u'\u05DD', u'\u05DE'},
                                                   {u'\u05DF', u'\u05E0'}, {u'\u05E3', u'\u05E4'},
                                                   {u'\u05E5', u'\u05E6'}, {u'\u03C2', u'\u03C3'},
                                                   {u'\u2212', u'-'}};
    for (const auto& [form, own] : forms)
        text.replace(QChar(form), QChar(own));
    return text;
}

// The marks of a text that can each go with the forward algorithm still
// showing the same, as "at 3 (U+200E)".
QStringList droppableMarks(const QString& text)
{
    QStringList droppable;
    const QString shown = ReadingOrder::displayed(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isMark(text.at(i)) && ReadingOrder::displayed(QString(text).remove(i, 1)) == shown)
            droppable.append(u"at %1 (U+%2)"_s.arg(i).arg(text.at(i).unicode(), 4, 16));
    }
    return droppable;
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
    void rightToLeftAgreesWithTECkit_data();
    void rightToLeftAgreesWithTECkit();
    void everyShortRightToLeftLineAgreesWithTECkit();
    void editsComeFirst();
    void longTextGoesThroughTheMap();

private:
    UnicodeText textFor(const QString& family, const QString& mapFixture = {},
                        const QByteArray& moreRules = {});
    QByteArray readingCodes(const UnicodeText& converter, const QByteArray& line);
    QString compiled(const QByteArray& source);
    QString txtconv(const QString& table, const QByteArray& input);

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
UnicodeText TestUnicodeText::textFor(const QString& family, const QString& mapFixture,
                                     const QByteArray& moreRules)
{
    const QString folder = m_maps.filePath(family);
    QDir().mkpath(folder);
    if (!mapFixture.isEmpty())
        writeFile(QDir(folder).filePath(family + u".map"_s), fixtureMap(mapFixture) + moreRules);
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
    // The fixture's blank glyph named "space" is the space, not presumed.
    QTest::newRow("presumed meanings are counted, the blank space is none of them")
        << HebrewFixture << none << "ab 1"_ba << false << false << u"\uF061\uF062 \uF031"_s
        << u"0x31 x1, 0x61 x1, 0x62 x1"_s << true;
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

// More for hebrew.map, so that txtconv takes lines of both directions with
// rules across them: a Latin F, a Greek sigma on B with its final form, and a
// hyphen that is a minus sign before a digit.
const QByteArray MoreRules =
    "0x46 <> U+0046 ; F\n"
    "0x42 <> U+03C3 ; B\n"
    "0x42 / _ (0x20 | #) <> U+03C2\n"
    "0x2D / _ (0x30 | 0x31 | 0x32 | 0x33 | 0x34 | 0x35 | 0x36 | 0x37 | 0x38 | 0x39) "
    "<> U+2212\n"_ba;

// The codes of a right-to-left line in reading order as our reading order
// puts them, each mirrored bracket as the code of its mirror, the marks left
// out: the text txtconv is given.
QByteArray TestUnicodeText::readingCodes(const UnicodeText& converter, const QByteArray& line)
{
    QList<ReadingOrder::Unit> units;
    for (const char c : line) {
        const FontFace::Glyph& glyph = converter.map().glyph(uchar(c));
        units.append({converter.unitText(uchar(c), false), glyph.index != 0 && glyph.zeroWidth});
    }
    QByteArray codes;
    for (const ReadingOrder::Step& step : ReadingOrder::ofLine(units)) {
        if (step.unit < 0)
            continue;
        uchar code = uchar(line.at(step.unit));
        if (step.mirrored) {
            const QString text = units.at(step.unit).text;
            QString mirror;
            for (const QChar c : text)
                mirror += c.mirroredChar();
            int found = 0;
            while (found < 256 && converter.unitText(uchar(found), false) != mirror)
                ++found;
            if (found == 256) {
                qWarning("no code stands for %s", qPrintable(mirror));
                return {};
            }
            code = uchar(found);
        }
        codes += char(code);
    }
    return codes;
}

// A map source compiled by teckit_compile, as a table in the test's folder.
QString TestUnicodeText::compiled(const QByteArray& source)
{
    const QString sourcePath = m_maps.filePath(u"reference.map"_s);
    const QString table = m_maps.filePath(u"reference.tec"_s);
    if (!writeFile(sourcePath, source))
        return {};
    QFile::remove(table);
    if (QProcess::execute(QStringLiteral(ORVALIS_TECKIT_COMPILE), {sourcePath, u"-o"_s, table}) !=
        0)
        return {};
    return table;
}

// What TECkit's own txtconv makes of the bytes with the table, in NFC; a
// null string where it fails. Normalized here: txtconv's own -nfc crashes
// now and then on a table with Greek in it.
QString TestUnicodeText::txtconv(const QString& table, const QByteArray& input)
{
    const QString in = m_maps.filePath(u"txtconv.in"_s);
    const QString out = m_maps.filePath(u"txtconv.out"_s);
    QFile::remove(out);
    if (!writeFile(in, input) ||
        QProcess::execute(QStringLiteral(ORVALIS_TXTCONV),
                          {u"-i"_s, in, u"-o"_s, out, u"-t"_s, table, u"-if"_s, u"bytes"_s,
                           u"-of"_s, u"utf8"_s, u"-nobom"_s}) != 0)
        return {};
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).normalized(QString::NormalizationForm_C);
}

// What is wrong with a converted right-to-left line, if anything: its
// letters must be what txtconv gave for its reading order, the forward
// algorithm must show it as the box did (each code's own text, whatever form
// the map chose), and no mark may go with the line still shown the same.
QStringList problemsOf(const UnicodeText& converter, const QByteArray& line, const QString& text,
                       const QString& expectedLetters)
{
    QStringList problems;
    const QString name = u'"' + QString::fromLatin1(line) + u"\": "_s;
    if (expectedLetters.isNull() || expectedLetters.contains(QChar::ReplacementCharacter))
        problems.append(name + u"txtconv failed or left a code unmapped"_s);
    else if (withoutMarks(text) != expectedLetters)
        problems.append(name + points(withoutMarks(text)) + u" where txtconv gives "_s +
                        points(expectedLetters));
    QString shown;
    for (const char c : line)
        shown += converter.unitText(uchar(c), false);
    const QString nfcShown = formsFolded(shown).normalized(QString::NormalizationForm_C);
    const QString nfcDisplayed =
        formsFolded(ReadingOrder::displayed(text)).normalized(QString::NormalizationForm_C);
    if (nfcDisplayed != nfcShown)
        problems.append(name + points(text) + u" shows as "_s + points(nfcDisplayed));
    const QStringList droppable = droppableMarks(text);
    if (!droppable.isEmpty())
        problems.append(name + points(text) + u" can do without its marks "_s +
                        droppable.join(u", "_s));
    return problems;
}

void TestUnicodeText::rightToLeftAgreesWithTECkit_data()
{
    // In display order, as the box holds them: the first code is the
    // leftmost. hebrew.map's letters (k kaf, a alef, l lamed, b bet), points
    // (` qamats, = dagesh), digits, brackets; F is a Latin letter, B a Greek
    // sigma, and a hyphen before a digit a minus sign (MoreRules).
    QTest::addColumn<QByteArray>("phrase");
    QTest::newRow("a bracket read after a kaf") << "(k"_ba;
    QTest::newRow("a kaf inside brackets") << "(k)"_ba;
    QTest::newRow("a word in brackets ending in kaf") << "a (kla)"_ba;
    QTest::newRow("a kaf before a bracket and a space") << "b (k"_ba;
    QTest::newRow("a kaf with a point before a bracket") << "(k`"_ba;
    QTest::newRow("a kaf at the end, a bracket before it") << "k("_ba;
    QTest::newRow("a kaf before a space") << "a k"_ba;
    QTest::newRow("a kaf before digits") << "12k"_ba;
    QTest::newRow("a kaf before a number in brackets") << "(12)k"_ba;
    QTest::newRow("a kaf before Latin") << "Fk"_ba;
    QTest::newRow("a kaf before Latin in brackets") << "(F)k"_ba;
    QTest::newRow("a kaf after a bracket, Latin on the left") << "F(k"_ba;
    QTest::newRow("a decimal number before Latin") << "1.1 F"_ba;
    QTest::newRow("a kaf before a decimal number and Latin") << "1.1 Fk"_ba;
    QTest::newRow("a number after Latin text") << "b 12 FF a"_ba;
    QTest::newRow("digits after Latin in brackets") << "(FF 12) k"_ba;
    QTest::newRow("Latin and digits by a kaf") << "F1k"_ba;
    QTest::newRow("a kaf between numbers") << "1k2"_ba;
    QTest::newRow("brackets pairing across directions") << "(F k)"_ba;
    QTest::newRow("a decimal number in brackets") << "k (3.5) a"_ba;
    QTest::newRow("a kaf, a colon and digits") << "12 :k"_ba;
    QTest::newRow("a sigma before a bracket") << "k (B) a"_ba;
    QTest::newRow("a sigma before a space and digits") << "12 B k"_ba;
    QTest::newRow("a minus sign before digits") << "a -12"_ba;
    QTest::newRow("a minus sign, a mark and a digit") << "1-Fk"_ba;
    QTest::newRow("a hyphen before Latin, a mark and a digit") << "1 -Fk"_ba;
}

// Right-to-left phrases through our converter, against txtconv with the same
// map on the phrase's reading order, and against the forward algorithm.
void TestUnicodeText::rightToLeftAgreesWithTECkit()
{
    QFETCH(QByteArray, phrase);
    const UnicodeText converter = textFor(HebrewFixture, u"hebrew.map"_s, MoreRules);
    const QString table = compiled(fixtureMap(u"hebrew.map"_s) + MoreRules);
    QVERIFY(!table.isEmpty());
    const QByteArray reading = readingCodes(converter, phrase);
    QVERIFY(!reading.isEmpty());
    const UnicodeText::Result result = converter.convert(phrase, {true, false});
    QCOMPARE(result.unmeantCount(), 0u);
    const QStringList problems =
        problemsOf(converter, phrase, result.text, txtconv(table, reading));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
}

// Every line of up to four codes that holds a kaf, over kaf, alef, brackets,
// a space, a digit, a full stop, a hyphen and sigma, against one txtconv run
// over all their reading orders, a line each. For txtconv the lines are one
// text, so the reference map takes a line feed as it takes the text's end.
void TestUnicodeText::everyShortRightToLeftLineAgreesWithTECkit()
{
    const UnicodeText converter = textFor(HebrewFixture, u"hebrew.map"_s, MoreRules);
    QByteArray source = fixtureMap(u"hebrew.map"_s) + MoreRules;
    source.replace("| #)", "| # | 0x0A)");
    QCOMPARE(source.count("| # | 0x0A)"), source.count('#'));
    source += "0x0A <> U+000A\n";
    const QString table = compiled(source);
    QVERIFY(!table.isEmpty());

    const QByteArray alphabet = "ka() 1.-B"_ba;
    QList<QByteArray> lines;
    for (int length = 1; length <= 4; ++length) {
        qsizetype count = 1;
        for (int i = 0; i < length; ++i)
            count *= alphabet.size();
        for (qsizetype n = 0; n < count; ++n) {
            QByteArray line;
            for (qsizetype rest = n, i = 0; i < length; ++i, rest /= alphabet.size())
                line += alphabet.at(rest % alphabet.size());
            if (line.contains('k'))
                lines.append(line);
        }
    }
    QByteArray readings;
    for (const QByteArray& line : std::as_const(lines)) {
        const QByteArray reading = readingCodes(converter, line);
        QVERIFY2(!reading.isEmpty(), line.constData());
        readings += reading + '\n';
    }
    const QStringList expected = txtconv(table, readings).split(u'\n');
    QCOMPARE(expected.size(), lines.size() + 1);

    QStringList problems;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = converter.convert(lines.at(i), {true, false}).text;
        problems += problemsOf(converter, lines.at(i), text, expected.at(i));
    }
    for (const QString& problem : std::as_const(problems))
        qWarning("%s", qPrintable(problem));
    QVERIFY2(problems.isEmpty(),
             qPrintable(u"%1 problems in %2 lines"_s.arg(problems.size()).arg(lines.size())));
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

QTEST_GUILESS_MAIN(TestUnicodeText)
#include "tst_unicodetext.moc"
