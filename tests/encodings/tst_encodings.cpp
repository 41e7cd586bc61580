// SPDX-License-Identifier: GPL-3.0-or-later
// The encoding library as the build made it: every table in the build tree's
// encodings folder is read, its code lines' names are ICU's, its samples
// convert right, and the test font of its family (made from the tables by
// tests/fixtures/make_encoding_fonts.py) is recognised by name; a renamed copy
// of one is recognised by its fingerprint once a choice is written for the
// original. Tables added later are tested here as they are, with no change to
// this file. The data folders are the build tree's (XDG_DATA_DIRS), and the
// fonts come from the meaning tests' fontconfig configuration.
#include "commandrun.h"
#include "fixturefiles.h"
#include "meaning/encodinglibrary.h"
#include "meaning/fontmaps.h"
#include "meaning/meaningtext.h"
#include "meaning/unicodenames.h"
#include "meaning/unicodetext.h"
#include "meaning/usermap.h"
#include "namedpipe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using Reason = EncodingInForce::Reason;

Q_DECLARE_METATYPE(EncodingInForce::Reason)

namespace {

const QString EncodingsFolder = QStringLiteral(ORVALIS_ENCODINGS_DIR);
const QString SamplesFolder = QStringLiteral(ORVALIS_SAMPLES_DIR);
const QString CopiedId = QStringLiteral(ORVALIS_RENAMED_COPY_OF);
const QString RenamedCopy = QStringLiteral(ORVALIS_RENAMED_COPY);
const QString FixtureFonts = QStringLiteral(ORVALIS_ENCODING_FONTS);
const QString LatinNames = u"Orvalis Test Latin Names"_s;

// The tables the build put in its encodings folder, by id.
QStringList tableIds()
{
    QStringList ids;
    for (const QString& name : QDir(EncodingsFolder).entryList({u"*.enc"_s}, QDir::Files))
        ids.append(name.chopped(4));
    // By id, as the library lists them ("wingdings" before "wingdings-2").
    ids.sort();
    return ids;
}

const EncodingLibrary& buildLibrary()
{
    static const EncodingLibrary library = EncodingLibrary::fromFolder(EncodingsFolder);
    return library;
}

// The family of the table's test font: its first alias (or its name).
QString fixtureFamily(const Encoding& encoding)
{
    return encoding.aliases.isEmpty() ? encoding.name : encoding.aliases.front();
}

struct Sample {
    QByteArray bytes;
    QString expected;
    QString source;
    int line = 0;
};

// tests/encodings/samples/<id>.txt: the bytes in hex, a tab, the text, a
// tab, where the text came from; blank lines and # comments aside.
std::optional<QList<Sample>> samplesOf(const QString& id, QString* error)
{
    QFile file(SamplesFolder + u'/' + id + u".txt"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"no samples file %1"_s.arg(file.fileName());
        return std::nullopt;
    }
    QList<Sample> samples;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 3 || fields[2].trimmed().isEmpty()) {
            *error = u"line %1 is not bytes, text and source"_s.arg(i + 1);
            return std::nullopt;
        }
        Sample sample{{}, fields[1], fields[2], int(i + 1)};
        for (const QString& hex : fields[0].split(u' ', Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint byte = hex.toUInt(&ok, 16);
            if (!ok || byte > 0xFF) {
                *error = u"line %1: \"%2\" is no byte"_s.arg(i + 1).arg(hex);
                return std::nullopt;
            }
            sample.bytes.append(char(byte));
        }
        samples.append(sample);
    }
    return samples;
}

QString pointsText(const QString& text)
{
    QStringList points;
    for (const char32_t point : text.toUcs4())
        points.append(u"U+%1"_s.arg(uint(point), 4, 16, QChar(u'0')).toUpper());
    return points.join(u' ');
}

// A table written for a test: the codes given (byte -> text) and its
// compiled form made from them, with the TECkit lines given put before them.
bool writeTable(const QString& folder, const QString& id, const QStringList& aliases,
                const QList<std::pair<uchar, QString>>& codes, const QByteArray& rules = {})
{
    QByteArray table = "id: " + id.toUtf8() + "\nname: Test " + id.toUtf8() +
                       "\nscript: Test\naliases: " + aliases.join(u" | "_s).toUtf8() +
                       "\nsource: made by the test\n\ncodes:\n";
    QByteArray source = "EncodingName \"test-" + id.toUtf8() + "\"\npass(Byte_Unicode)\n" + rules;
    for (const auto& [code, text] : codes) {
        QByteArray points;
        QStringList names;
        for (const char32_t point : text.toUcs4()) {
            points += " U+" + QByteArray::number(uint(point), 16).toUpper().rightJustified(4, '0');
            names.append(UnicodeNames::name(point));
        }
        const QByteArray hex = "0x" + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        table += hex + points + "  # " + names.join(u", "_s).toUtf8() + '\n';
        source += hex + " >" + points + '\n';
    }
    if (!rules.isEmpty())
        table += "\nrules:\n" + rules;
    const std::optional<QByteArray> compiled = UserMap::compile(source, nullptr);
    return compiled && writeFile(QDir(folder).filePath(id + u".enc"_s), table) &&
           writeFile(QDir(folder).filePath(id + u".tec"_s), *compiled);
}

// What a table can be, apart from its first line.
QByteArray tableWith(const QByteArray& header, const QByteArray& codes)
{
    return header + "\ncodes:\n" + codes;
}

const QByteArray GoodHeader = "id: bad\nname: Bad\nscript: Test\naliases: Bad";

} // namespace

class TestEncodings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void tableParses_data();
    void tableParses();
    void codeNamesAreIcus_data();
    void codeNamesAreIcus();
    void hasSamples_data();
    void hasSamples();
    void samplesConvert_data();
    void samplesConvert();
    void installedHoldsEveryTable();

    void recognisedByName_data();
    void recognisedByName();
    void realSymbolFonts_data();
    void realSymbolFonts();
    void aliasesAreOneEncodings_data();
    void aliasesAreOneEncodings();
    void foldedSpellings_data();
    void foldedSpellings();
    void foldName_data();
    void foldName();
    void renamedCopyByFingerprint();
    void fingerprintsDiffer();
    void ambiguousNameTakesNone();
    void whichEncoding_data();
    void whichEncoding();
    void newChoiceSeenAtOnce();
    void sourcesInOrder_data();
    void sourcesInOrder();
    void contextualRulesConvertWholeTexts();
    void codesTakenInContext_data();
    void codesTakenInContext();

    void choices();
    void choiceRefused_data();
    void choiceRefused();
    void brokenTablesSkipped_data();
    void brokenTablesSkipped();
    void firstTableOfAnIdWins();
    void dataFolders_data();
    void dataFolders();

    void listEncodings();
    void unknownEncoding_data();
    void unknownEncoding();
    void convertsWithLibraryFont_data();
    void convertsWithLibraryFont();
    void convertForced();
    void convertWithoutTheFont_data();
    void convertWithoutTheFont();
    void convertSaysAmbiguous();

private:
    Run run(const QStringList& arguments, const QByteArray& input,
            const QString& dataDirs = QString());

    QTemporaryDir m_data;
};

void TestEncodings::initTestCase()
{
    QVERIFY(m_data.isValid());
    QVERIFY2(!tableIds().isEmpty(), qPrintable(EncodingsFolder));
    QVERIFY(buildLibrary().byId(CopiedId));
}

void TestEncodings::tableParses_data()
{
    QTest::addColumn<QString>("id");
    for (const QString& id : tableIds())
        QTest::newRow(qPrintable(id)) << id;
}

// Strictly, with its compiled form beside it, which TECkit takes.
void TestEncodings::tableParses()
{
    QFETCH(QString, id);
    QString error;
    const auto encoding =
        EncodingLibrary::readTable(EncodingsFolder + u'/' + id + u".enc"_s, &error);
    QVERIFY2(encoding, qPrintable(error));
    QCOMPARE(encoding->id, id);
    QVERIFY(!encoding->name.isEmpty());
    QVERIFY(!encoding->script.isEmpty());
    QVERIFY2(!encoding->sources.isEmpty(), "the header names no source of the facts");
    QVERIFY(buildLibrary().byId(id));
    QVERIFY2(buildLibrary().converter(*buildLibrary().byId(id)), "its .tec cannot be used");
}

void TestEncodings::codeNamesAreIcus_data()
{
    tableParses_data();
}

// Each code line's comment names its characters as ICU does, and the
// library reads the code points the line gives: a mistyped code point
// shows as a name that is not its character's.
void TestEncodings::codeNamesAreIcus()
{
    QFETCH(QString, id);
    QFile file(EncodingsFolder + u'/' + id + u".enc"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto encoding = buildLibrary().byId(id);
    QVERIFY(encoding);
    static const QRegularExpression codeLine(
        u"^0x([0-9A-Fa-f]{2})\\s+((?:U\\+[0-9A-Fa-f]{4,6}\\s*)+)(?:#(.*))?$"_s);
    QStringList wrong;
    int lines = 0;
    bool inCodes = false;
    std::array<bool, 256> seen{};
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line == u"codes:"_s || line == u"rules:"_s || line.startsWith(u"pass:"_s)) {
            inCodes = line == u"codes:"_s;
            continue;
        }
        const QRegularExpressionMatch match = codeLine.match(line);
        if (!inCodes || !match.hasMatch())
            continue;
        ++lines;
        const int code = match.captured(1).toInt(nullptr, 16);
        seen[code] = true;
        std::u32string points;
        QStringList names;
        for (const QString& point : match.captured(2).split(u' ', Qt::SkipEmptyParts)) {
            points += char32_t(point.mid(2).toUInt(nullptr, 16));
            names.append(UnicodeNames::name(points.back()));
        }
        const QString comment = match.captured(3).trimmed();
        if (comment != names.join(u", "_s))
            wrong.append(u"0x%1: \"%2\", ICU: \"%3\""_s.arg(code, 2, 16, QChar(u'0'))
                             .arg(comment, names.join(u", "_s)));
        if (encoding->codes[std::size_t(code)] != points)
            wrong.append(u"0x%1: the library reads other code points"_s.arg(code, 2, 16));
    }
    for (int code = 0; code < 256; ++code) {
        if (!seen[code] && !encoding->codes[std::size_t(code)].empty())
            wrong.append(u"0x%1: the library has a code the table has no line for"_s.arg(code));
    }
    QVERIFY(lines > 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TestEncodings::hasSamples_data()
{
    tableParses_data();
}

void TestEncodings::hasSamples()
{
    QFETCH(QString, id);
    QString error;
    const auto samples = samplesOf(id, &error);
    QVERIFY2(samples, qPrintable(error));
    QVERIFY2(!samples->isEmpty(), "no sample line");
}

void TestEncodings::samplesConvert_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    for (const QString& id : tableIds()) {
        QString error;
        const auto samples = samplesOf(id, &error);
        for (const Sample& sample : samples.value_or(QList<Sample>())) {
            QTest::addRow("%s, line %d (%s)", qPrintable(id), sample.line,
                          qPrintable(sample.source.left(60)))
                << id << sample.bytes << sample.expected;
        }
    }
}

// Through the encoding's own converter and NFC, and through a font of the
// encoding's family as Copy as Unicode and --convert take it.
void TestEncodings::samplesConvert()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(expected, expected.normalized(QString::NormalizationForm_C));
    const auto encoding = buildLibrary().byId(id);
    QVERIFY(encoding);
    const auto converter = buildLibrary().converter(*encoding);
    QVERIFY(converter);
    const std::optional<std::u32string> converted = converter->convert(bytes);
    QVERIFY2(converted, "the converter stops at a code it does not map");
    const QString text = QString::fromUcs4(converted->data(), qsizetype(converted->size()))
                             .normalized(QString::NormalizationForm_C);
    QCOMPARE(pointsText(text), pointsText(expected));

    QTemporaryDir maps;
    const auto map = std::make_shared<const FontMap>(
        FontMap::build(fixtureFamily(*encoding), maps.path(), buildLibrary()));
    QCOMPARE(map->encodingInForce().reason, Reason::ByName);
    const UnicodeText::Result result = UnicodeText(map).convert(bytes, {});
    QCOMPARE(pointsText(result.text), pointsText(expected));
    QCOMPARE(result.codesWithoutMeaning(), QList<uchar>());
}

// With XDG_DATA_DIRS at the build tree's share, the program's library is
// the build's.
void TestEncodings::installedHoldsEveryTable()
{
    QStringList ids;
    for (const auto& encoding : EncodingLibrary::installed().all())
        ids.append(encoding->id);
    QCOMPARE(ids, tableIds());
}

void TestEncodings::recognisedByName_data()
{
    tableParses_data();
}

// The table's font, as a user has it: every code the table has means what
// the table says, from the encoding, and the tooltip says why.
void TestEncodings::recognisedByName()
{
    QFETCH(QString, id);
    const auto encoding = buildLibrary().byId(id);
    QVERIFY(encoding);
    QTemporaryDir maps;
    FontMaps fontMaps(maps.path());
    fontMaps.setLibrary(buildLibrary());
    const auto map = fontMaps.forFamily(fixtureFamily(*encoding));
    QVERIFY2(map->isFontFound(), "no test font of the family");
    QCOMPARE(map->encodingInForce().reason, Reason::ByName);
    QCOMPARE(map->encodingInForce().encoding->id, id);
    QVERIFY(map->encodingConverter());
    int coded = 0;
    for (int code = 0; code < 256; ++code) {
        const std::u32string& points = encoding->codes[std::size_t(code)];
        if (points.empty())
            continue;
        ++coded;
        const FontMap::Meaning& meaning = map->meaning(uchar(code));
        QCOMPARE(meaning.source, FontMap::Source::Encoding);
        QCOMPARE(meaning.text, QString::fromUcs4(points.data(), qsizetype(points.size())));
        // A family of an installed font (fonts-wine's Wingdings) may be
        // matched before the test font of the same family.
        if (map->fontFile().startsWith(FixtureFonts))
            QVERIFY2(map->glyph(uchar(code)).index, "the test font has no glyph on the code");
    }
    QVERIFY(coded > 0);
    const auto first = std::find_if(encoding->codes.begin(), encoding->codes.end(),
                                    [](const std::u32string& p) { return !p.empty(); });
    const auto code = uchar(first - encoding->codes.begin());
    QVERIFY(MeaningText::toolTip(*map, code)
                .split(u'\n')
                .contains(u"from the encoding %1, recognised by name"_s.arg(encoding->name)));
}

void TestEncodings::realSymbolFonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("glyphs"); // how many codes the font has glyphs for, at least
    // The codes whose glyphs Unicode has no character for: the radical's
    // extender (0x60), the Apple logo (URW's 0x80).
    QTest::addColumn<QStringList>("nothing");
    QTest::newRow("fonts-wine's Wingdings")
        << u"Wingdings"_s << u"wingdings"_s << 49 << QStringList();
    QTest::newRow("fonts-wine's Webdings") << u"Webdings"_s << u"webdings"_s << 7 << QStringList();
    QTest::newRow("fonts-wine's Symbol")
        << u"Symbol"_s << u"symbol"_s << 1 << QStringList{u"0x60"_s};
    QTest::newRow("URW's Standard Symbols PS")
        << u"Standard Symbols PS"_s << u"symbol"_s << 180 << QStringList{u"0x60"_s, u"0x80"_s};
    QTest::newRow("URW's D050000L") << u"D050000L"_s << u"zapf-dingbats"_s << 180 << QStringList();
}

// The symbol fonts users really have: every code the font has a glyph for
// means something, from the encoding its name gives, and the symbol font's
// Greek letters are Greek.
void TestEncodings::realSymbolFonts()
{
    QFETCH(QString, family);
    QFETCH(QString, id);
    QFETCH(int, glyphs);
    QFETCH(QStringList, nothing);
    QTemporaryDir maps;
    FontMaps fontMaps(maps.path());
    fontMaps.setLibrary(buildLibrary());
    const auto map = fontMaps.forFamily(family);
    QVERIFY2(map->isFontFound(), qPrintable(family));
    QVERIFY(!map->fontFile().startsWith(FixtureFonts));
    QCOMPARE(map->encodingInForce().reason, Reason::ByName);
    QCOMPARE(map->encodingInForce().encoding->id, id);
    int withGlyph = 0;
    QStringList unmeant;
    for (int code = 0x20; code < 256; ++code) {
        if (!map->glyph(uchar(code)).index)
            continue;
        ++withGlyph;
        if (map->meaning(uchar(code)).text.isEmpty())
            unmeant.append(u"0x"_s + QString::number(code, 16).toUpper());
    }
    QVERIFY2(withGlyph >= glyphs, qPrintable(QString::number(withGlyph)));
    QCOMPARE(unmeant, nothing);
    if (id == u"symbol"_s) {
        QCOMPARE(map->meaning(0x44).text, u"\u0394"_s);
        QCOMPARE(map->meaning(0x57).text, u"\u03A9"_s);
        QCOMPARE(map->meaning(0x6D).text, u"\u03BC"_s);
        QCOMPARE(map->meaning(0xD2).text, u"\u00AE"_s);
        QCOMPARE(map->meaning(0xE6).text, u"\u239B"_s);
    }
}

void TestEncodings::aliasesAreOneEncodings_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("alias");
    for (const auto& encoding : buildLibrary().all()) {
        QStringList names = QStringList{encoding->name} + encoding->aliases;
        names.removeDuplicates();
        for (const QString& alias : std::as_const(names))
            QTest::addRow("%s: %s", qPrintable(encoding->id), qPrintable(alias))
                << encoding->id << alias;
    }
}

// No two tables share an alias: a name that fits two is taken by neither.
void TestEncodings::aliasesAreOneEncodings()
{
    QFETCH(QString, id);
    QFETCH(QString, alias);
    QStringList found;
    for (const auto& encoding : buildLibrary().byFamilyName(alias))
        found.append(encoding->id);
    QCOMPARE(found, QStringList{id});
}

void TestEncodings::foldedSpellings_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("spelling");
    for (const auto& encoding : buildLibrary().all()) {
        const QString family = fixtureFamily(*encoding);
        QString joined = family;
        joined.replace(u' ', u'-');
        const QByteArray name = encoding->id.toUtf8();
        const char* id = name.constData();
        QTest::addRow("%s: a PDF subset's name", id)
            << encoding->id << u"ABCDEF+"_s + joined + u"-Bold"_s;
        QTest::addRow("%s: lower case", id) << encoding->id << family.toLower();
        QTest::addRow("%s: upper case", id) << encoding->id << family.toUpper();
        QTest::addRow("%s: underscores", id)
            << encoding->id << QString(family).replace(u' ', u'_') + u"_Italic"_s;
        QTest::addRow("%s: no spaces, a style", id)
            << encoding->id << QString(family).remove(u' ') + u" Bold Italic"_s;
        QTest::addRow("%s: PostScript style", id)
            << encoding->id << QString(family).remove(u' ') + u"-BoldItalic"_s;
    }
}

void TestEncodings::foldedSpellings()
{
    QFETCH(QString, id);
    QFETCH(QString, spelling);
    QStringList found;
    for (const auto& encoding : buildLibrary().byFamilyName(spelling))
        found.append(encoding->id);
    QCOMPARE(found, QStringList{id});
}

void TestEncodings::foldName_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("folded");
    QTest::newRow("case, spaces") << u"Acad Nusx"_s << u"acadnusx"_s;
    QTest::newRow("a subset prefix and a style") << u"ABCDEF+SGreek-Bold"_s << u"sgreek"_s;
    QTest::newRow("underscores and hyphens") << u"Super_Greek-Normal"_s << u"supergreek"_s;
    QTest::newRow("styles in any order") << u"Graeca II Italic Bold"_s << u"graecaii"_s;
    QTest::newRow("a style glued on") << u"SPIonicBoldItalic"_s << u"spionic"_s;
    QTest::newRow("a prefix of five letters stays") << u"ABCDE+Name"_s << u"abcde+name"_s;
    QTest::newRow("a prefix in lower case stays") << u"abcdef+Name"_s << u"abcdef+name"_s;
    QTest::newRow("a style inside the name stays") << u"Bold Face Sans"_s << u"boldfacesans"_s;
    QTest::newRow("a style alone stays a name") << u"Italic"_s << u"italic"_s;
    QTest::newRow("digits stay") << u"Kruti Dev 010"_s << u"krutidev010"_s;
    QTest::newRow("nothing") << QString() << QString();
}

void TestEncodings::foldName()
{
    QFETCH(QString, family);
    QFETCH(QString, folded);
    QCOMPARE(EncodingLibrary::foldName(family), folded);
}

// The copy has no encoding of its own; once one is chosen for the family it
// copies, the same FontMaps sees it at once, and the tooltip says why.
void TestEncodings::renamedCopyByFingerprint()
{
    const auto encoding = buildLibrary().byId(CopiedId);
    QVERIFY(encoding);
    const QString original = fixtureFamily(*encoding);
    QTemporaryDir maps;
    FontMaps fontMaps(maps.path());
    fontMaps.setLibrary(buildLibrary());

    const auto before = fontMaps.forFamily(RenamedCopy);
    QVERIFY(before->isFontFound());
    QCOMPARE(before->encodingInForce().reason, Reason::None);
    for (int code = 0; code < 256; ++code)
        QVERIFY(before->meaning(uchar(code)).source != FontMap::Source::Encoding);

    const QString fingerprint = FontFingerprint::of(original);
    QVERIFY(!fingerprint.isEmpty());
    QCOMPARE(FontFingerprint::of(RenamedCopy), fingerprint);
    QString error;
    QVERIFY2(EncodingChoice::write(original, {encoding->id, fingerprint}, maps.path(), &error),
             qPrintable(error));

    const auto after = fontMaps.forFamily(RenamedCopy);
    QCOMPARE(after->encodingInForce().reason, Reason::ByFingerprint);
    QCOMPARE(after->encodingInForce().encoding->id, encoding->id);
    QCOMPARE(after->encodingInForce().copiedFamily, original);
    const auto first = std::find_if(encoding->codes.begin(), encoding->codes.end(),
                                    [](const std::u32string& p) { return !p.empty(); });
    const auto code = uchar(first - encoding->codes.begin());
    QCOMPARE(after->meaning(code).source, FontMap::Source::Encoding);
    QCOMPARE(MeaningText::sourceText(*after, code),
             u"from the encoding %1, recognised by the font's codes and widths, those of %2"_s.arg(
                 encoding->name, original));

    // Taken back, the copy is as it was.
    QVERIFY(EncodingChoice::clear(original, maps.path(), &error));
    QCOMPARE(fontMaps.forFamily(RenamedCopy)->encodingInForce().reason, Reason::None);
}

// Each table's font has a fingerprint of its own, so that a choice for one
// is taken by no other.
void TestEncodings::fingerprintsDiffer()
{
    QHash<QString, QString> seen;
    for (const auto& encoding : buildLibrary().all()) {
        const QString fingerprint = FontFingerprint::of(fixtureFamily(*encoding));
        QVERIFY2(!fingerprint.isEmpty(), qPrintable(encoding->id));
        QVERIFY2(!seen.contains(fingerprint),
                 qPrintable(encoding->id + u" and "_s + seen.value(fingerprint)));
        seen.insert(fingerprint, encoding->id);
    }
    QCOMPARE(FontFingerprint::of(u"Orvalis No Such Family"_s), QString());
}

// Two tables that name the same family: neither is taken, the codes are what
// they were without a library, and the tooltip names both.
void TestEncodings::ambiguousNameTakesNone()
{
    QTemporaryDir folder;
    QVERIFY(writeTable(folder.path(), u"first"_s, {LatinNames}, {{'a', u"\u03b1"_s}}));
    QVERIFY(writeTable(folder.path(), u"second"_s, {u"orvalis_test_latin_names-bold"_s},
                       {{'a', u"\u05d0"_s}}));
    const EncodingLibrary library = EncodingLibrary::fromFolder(folder.path());
    QTemporaryDir maps;
    const FontMap map = FontMap::build(LatinNames, maps.path(), library);
    const FontMap without = FontMap::build(LatinNames, maps.path(), EncodingLibrary());
    QCOMPARE(map.encodingInForce().reason, Reason::Ambiguous);
    QVERIFY(!map.encodingInForce().encoding);
    QCOMPARE(map.encodingInForce().candidates, (QStringList{u"first"_s, u"second"_s}));
    QVERIFY(!map.encodingConverter());
    for (int code = 0; code < 256; ++code) {
        QCOMPARE(map.meaning(uchar(code)).source, without.meaning(uchar(code)).source);
        QCOMPARE(map.meaning(uchar(code)).text, without.meaning(uchar(code)).text);
    }
    QVERIFY(MeaningText::toolTip(map, 'a').split(u'\n').contains(
        u"several encodings fit the family, none is taken: Test first (first), "
        u"Test second (second)"_s));
}

void TestEncodings::whichEncoding_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("chosen");      // written for the family
    QTest::addColumn<QString>("chosenOther"); // written for the original of the copy
    QTest::addColumn<QString>("forced");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("sourceLine");

    const QString none;
    const QString original = fixtureFamily(*buildLibrary().byId(CopiedId));
    QTest::newRow("by name") << LatinNames << none << none << none << Reason::ByName << u"named"_s
                             << u"from the encoding Test named, recognised by name"_s;
    QTest::newRow("a choice wins over the name")
        << LatinNames << u"other"_s << none << none << Reason::Chosen << u"other"_s
        << u"from the encoding Test other, chosen"_s;
    QTest::newRow("the command line wins over a choice")
        << LatinNames << u"other"_s << none << u"third"_s << Reason::Forced << u"third"_s
        << u"from the encoding Test third, given on the command line"_s;
    QTest::newRow("a choice of an encoding no longer there chooses nothing")
        << LatinNames << u"gone"_s << none << none << Reason::ByName << u"named"_s
        << u"from the encoding Test named, recognised by name"_s;
    QTest::newRow("a copy by its fingerprint")
        << RenamedCopy << none << u"other"_s << none << Reason::ByFingerprint << u"other"_s
        << u"from the encoding Test other, recognised by the font's codes and widths, those of "_s +
               original;
    QTest::newRow("a copy's own choice wins over its fingerprint")
        << RenamedCopy << u"third"_s << u"other"_s << none << Reason::Chosen << u"third"_s
        << u"from the encoding Test third, chosen"_s;
    QTest::newRow("no encoding") << RenamedCopy << none << none << none << Reason::None << none
                                 << u"presumed from the font's Latin names"_s;
}

void TestEncodings::whichEncoding()
{
    QFETCH(QString, family);
    QFETCH(QString, chosen);
    QFETCH(QString, chosenOther);
    QFETCH(QString, forced);
    QFETCH(Reason, reason);
    QFETCH(QString, id);
    QFETCH(QString, sourceLine);

    QTemporaryDir folder;
    const QList<std::pair<uchar, QString>> codes{{'a', u"\u03b1"_s}};
    QVERIFY(writeTable(folder.path(), u"named"_s, {LatinNames}, codes));
    QVERIFY(writeTable(folder.path(), u"other"_s, {u"Orvalis Other"_s}, codes));
    QVERIFY(writeTable(folder.path(), u"third"_s, {u"Orvalis Third"_s}, codes));
    const EncodingLibrary library = EncodingLibrary::fromFolder(folder.path());
    QTemporaryDir maps;
    QString error;
    if (!chosen.isEmpty())
        QVERIFY2(EncodingChoice::write(family, {chosen, FontFingerprint::of(family)}, maps.path(),
                                       &error),
                 qPrintable(error));
    const QString original = fixtureFamily(*buildLibrary().byId(CopiedId));
    if (!chosenOther.isEmpty())
        QVERIFY2(EncodingChoice::write(original, {chosenOther, FontFingerprint::of(original)},
                                       maps.path(), &error),
                 qPrintable(error));
    const FontMap map = FontMap::build(family, maps.path(), library, library.byId(forced));
    QCOMPARE(map.encodingInForce().reason, reason);
    QCOMPARE(map.encodingInForce().encoding ? map.encodingInForce().encoding->id : QString(), id);
    QCOMPARE(MeaningText::sourceText(map, 'a'), sourceLine);
}

// A choice written, and one rewritten in place (the folder unchanged), is
// taken by the next request of the same FontMaps.
void TestEncodings::newChoiceSeenAtOnce()
{
    QTemporaryDir folder;
    const QList<std::pair<uchar, QString>> codes{{'a', u"\u03b1"_s}};
    QVERIFY(writeTable(folder.path(), u"named"_s, {LatinNames}, codes));
    QVERIFY(writeTable(folder.path(), u"other"_s, {u"Orvalis Other"_s}, codes));
    QVERIFY(writeTable(folder.path(), u"third"_s, {u"Orvalis Third"_s}, codes));
    const EncodingLibrary library = EncodingLibrary::fromFolder(folder.path());
    QTemporaryDir maps;
    FontMaps fontMaps(maps.path());
    fontMaps.setLibrary(library);
    QCOMPARE(fontMaps.forFamily(LatinNames)->encodingInForce().reason, Reason::ByName);
    QString error;
    QVERIFY2(EncodingChoice::write(LatinNames, {u"other"_s, QString()}, maps.path(), &error),
             qPrintable(error));
    const auto chosen = fontMaps.forFamily(LatinNames);
    QCOMPARE(chosen->encodingInForce().reason, Reason::Chosen);
    QCOMPARE(chosen->encodingInForce().encoding->id, u"other"_s);

    QFile file(EncodingChoice::path(LatinNames, maps.path()));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    text.replace("encoding: other", "encoding: third");
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QCOMPARE(fontMaps.forFamily(LatinNames)->encodingInForce().encoding->id, u"third"_s);
    QCOMPARE(fontMaps.forFamily(LatinNames), fontMaps.forFamily(LatinNames));
}

void TestEncodings::sourcesInOrder_data()
{
    QTest::addColumn<QString>("file"); // the fixture map installed, as what
    QTest::addColumn<int>("code");
    QTest::addColumn<FontMap::Source>("source");
    QTest::addColumn<QString>("text");
    QTest::newRow("the encoding over presumed Latin")
        << QString() << int('a') << FontMap::Source::Encoding << u"\u05d0"_s;
    QTest::newRow("a code the encoding has not stays presumed")
        << QString() << int('b') << FontMap::Source::PresumedLatin << u"b"_s;
    QTest::newRow("the user's map over the encoding")
        << u".map"_s << int('a') << FontMap::Source::UserMap << u"\u03b1"_s;
    QTest::newRow("the encoding where the user's map has nothing")
        << u".map"_s << int('!') << FontMap::Source::Encoding << u"\u05c3"_s;
    QTest::newRow("the editor's entries over the encoding")
        << u".edits.map"_s << int('a') << FontMap::Source::Edits << u"\u03b1"_s;
}

// Believed over the font's names, never over what the user wrote.
void TestEncodings::sourcesInOrder()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    QFETCH(FontMap::Source, source);
    QFETCH(QString, text);
    QTemporaryDir folder;
    QVERIFY(writeTable(folder.path(), u"hebrew"_s, {LatinNames},
                       {{'a', u"\u05d0"_s}, {'!', u"\u05c3"_s}}));
    const EncodingLibrary library = EncodingLibrary::fromFolder(folder.path());
    QTemporaryDir maps;
    if (!file.isEmpty())
        QVERIFY(writeFile(maps.filePath(LatinNames + file), fixtureMap(u"plain.map"_s)));
    const FontMap map = FontMap::build(LatinNames, maps.path(), library);
    QCOMPARE(map.meaning(uchar(code)).source, source);
    QCOMPARE(map.meaning(uchar(code)).text, text);
}

// A final sigma rule of the encoding's own: a code's meaning is its line,
// and whole texts go through the compiled table.
void TestEncodings::contextualRulesConvertWholeTexts()
{
    QTemporaryDir folder;
    QVERIFY(writeTable(folder.path(), u"sigma"_s, {LatinNames},
                       {{'a', u"\u03b1"_s}, {'s', u"\u03c3"_s}, {' ', u" "_s}},
                       "0x73 / _ (0x20 | #) > U+03C2\n"));
    const EncodingLibrary library = EncodingLibrary::fromFolder(folder.path());
    QTemporaryDir maps;
    const auto map =
        std::make_shared<const FontMap>(FontMap::build(LatinNames, maps.path(), library));
    QCOMPARE(map->meaning('s').text, u"\u03c3"_s);
    QVERIFY(map->encodingConverter());
    QCOMPARE(UnicodeText(map).convert("sas as\nas", {}).text,
             u"\u03c3\u03b1\u03c2 \u03b1\u03c2\n\u03b1\u03c2"_s);
}

void TestEncodings::codesTakenInContext_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::newRow("written out") << QByteArray("0x61 0x2B > U+1201\n");
    QTest::newRow("through a class")
        << QByteArray("ByteClass[piece] = (0x2B 0x2D)\n0x61 [piece] > U+1201\n");
    QTest::newRow("through a range in a class")
        << QByteArray("ByteClass [piece] = ( 0x2A .. 0x2C )\n0x61 [piece] > U+1201\n");
    QTest::newRow("through a class of classes")
        << QByteArray("ByteClass[one] = (0x2B)\nByteClass[piece] = ([one] 0x2D)\n"
                      "0x61 [piece] > U+1201\n");
}

// A code that means nothing alone, such as the vowel piece of a syllable,
// goes through the encoding with the code its rule takes it with; alone it
// keeps its own meaning.
void TestEncodings::codesTakenInContext()
{
    QFETCH(QByteArray, rules);
    QTemporaryDir folder;
    QVERIFY(writeTable(folder.path(), u"pieces"_s, {LatinNames},
                       {{'a', u"\u1200"_s}, {' ', u" "_s}}, rules));
    const EncodingLibrary library = EncodingLibrary::fromFolder(folder.path());
    QTemporaryDir maps;
    const auto map =
        std::make_shared<const FontMap>(FontMap::build(LatinNames, maps.path(), library));
    QVERIFY(map->meaning('+').source != FontMap::Source::Encoding);
    const UnicodeText::Result result = UnicodeText(map).convert("a+ a", {});
    QCOMPARE(result.text, u"\u1201 \u1200"_s);
    QCOMPARE(result.codesWithoutMeaning(), QList<uchar>());
    // Alone, the code is what the font says of it.
    const UnicodeText::Result alone = UnicodeText(map).convert("+", {});
    QVERIFY(!alone.text.contains(u'\u1201'));
}

void TestEncodings::choices()
{
    QTemporaryDir maps;
    const QString folder = maps.filePath(u"not/yet/there"_s);
    QString error;
    QVERIFY(!EncodingChoice::read(u"Some Font"_s, folder));
    QVERIFY2(
        EncodingChoice::write(u"Some Font"_s, {u"some-id"_s, u"20:250 41:500"_s}, folder, &error),
        qPrintable(error));
    const auto choice = EncodingChoice::read(u"Some Font"_s, folder);
    QVERIFY(choice);
    QCOMPARE(choice->encodingId, u"some-id"_s);
    QCOMPARE(choice->fingerprint, u"20:250 41:500"_s);
    QCOMPARE(EncodingChoice::path(u"Some Font"_s, folder), folder + u"/Some Font.encoding"_s);
    // Written whole: nothing else is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"Some Font.encoding"_s});
    QVERIFY(EncodingChoice::write(u"Other"_s, {u"other-id"_s, u"20:250 41:500"_s}, folder, &error));
    QVERIFY(EncodingChoice::write(u"Third"_s, {u"other-id"_s, u"20:250"_s}, folder, &error));
    QCOMPARE(EncodingChoice::familiesWithFingerprint(u"20:250 41:500"_s, folder),
             (QStringList{u"Other"_s, u"Some Font"_s}));
    QCOMPARE(EncodingChoice::familiesWithFingerprint(QString(), folder), QStringList());
    QVERIFY(EncodingChoice::clear(u"Some Font"_s, folder, &error));
    QVERIFY(!EncodingChoice::read(u"Some Font"_s, folder));
    QVERIFY2(EncodingChoice::clear(u"Some Font"_s, folder, &error),
             "no choice is nothing to clear");

    // A file that is no choice, or a named pipe in its place, chooses nothing.
    QVERIFY(writeFile(EncodingChoice::path(u"Garbage"_s, folder), "encoding: Not An Id\n"));
    QVERIFY(!EncodingChoice::read(u"Garbage"_s, folder));
    NamedPipe pipe(EncodingChoice::path(u"Pipe"_s, folder));
    QVERIFY(pipe.isMade());
    QVERIFY(!EncodingChoice::read(u"Pipe"_s, folder));
    QCOMPARE(EncodingChoice::familiesWithFingerprint(u"20:250"_s, folder), QStringList{u"Third"_s});
    QVERIFY2(!pipe.released(), "a named pipe was opened as a choice");
}

void TestEncodings::choiceRefused_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("no family") << QString() << u"an-id"_s << QString() << u"file name"_s;
    QTest::newRow("a slash") << u"Fonts/Greek"_s << u"an-id"_s << QString() << u"file name"_s;
    QTest::newRow("a dot") << u"."_s << u"an-id"_s << QString() << u"file name"_s;
    QTest::newRow("two dots") << u".."_s << u"an-id"_s << QString() << u"file name"_s;
    QTest::newRow("not an id") << u"Greek"_s << u"An Id"_s << QString() << u"no encoding's id"_s;
    QTest::newRow("a fingerprint of two lines")
        << u"Greek"_s << u"an-id"_s << u"20:250\nencoding: x"_s << u"fingerprint"_s;
}

void TestEncodings::choiceRefused()
{
    QFETCH(QString, family);
    QFETCH(QString, id);
    QFETCH(QString, fingerprint);
    QFETCH(QString, mentions);
    QTemporaryDir maps;
    QString error;
    QVERIFY(!EncodingChoice::write(family, {id, fingerprint}, maps.path(), &error));
    QVERIFY2(error.contains(mentions), qPrintable(error));
    QCOMPARE(QDir(maps.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestEncodings::brokenTablesSkipped_data()
{
    QTest::addColumn<QByteArray>("table"); // written as bad.enc; "<pipe>" a named pipe
    QTest::addColumn<QString>("mentions");
    const QByteArray code = "0x41 U+0391  # GREEK CAPITAL LETTER ALPHA\n";
    QTest::newRow("the good one, for comparison") << tableWith(GoodHeader, code) << QString();
    QTest::newRow("no id") << tableWith("name: Bad\nscript: Test", code) << u"no 'id:' line"_s;
    QTest::newRow("an id that is not its file's name")
        << tableWith("id: other\nname: Bad\nscript: Test", code) << u"not its file's name"_s;
    QTest::newRow("an id in capitals")
        << tableWith("id: Bad\nname: Bad\nscript: Test", code) << u"lower-case"_s;
    QTest::newRow("a name given twice")
        << tableWith(GoodHeader + "\nname: Again", code) << u"'name' given twice"_s;
    QTest::newRow("an unknown header line")
        << tableWith(GoodHeader + "\nvendor: X", code) << u"line 5: not a header line"_s;
    QTest::newRow("no codes") << tableWith(GoodHeader, "") << u"no codes"_s;
    QTest::newRow("a code given twice") << tableWith(GoodHeader, code + code) << u"twice"_s;
    QTest::newRow("a code line without code points")
        << tableWith(GoodHeader, "0x41 # ALPHA\n") << u"not a code line"_s;
    QTest::newRow("a code of three digits")
        << tableWith(GoodHeader, "0x141 U+0391\n") << u"not a code line"_s;
    QTest::newRow("a code point beyond Unicode")
        << tableWith(GoodHeader, "0x41 U+110000\n") << u"no character"_s;
    QTest::newRow("a surrogate") << tableWith(GoodHeader, "0x41 U+D800\n") << u"no character"_s;
    QTest::newRow("U+0000") << tableWith(GoodHeader, "0x41 U+0000\n") << u"no character"_s;
    QTest::newRow("too many code points for a code")
        << tableWith(GoodHeader, "0x41" + QByteArray(" U+0391").repeated(33) + '\n')
        << u"more than 32"_s;
    QTest::newRow("an unknown pass")
        << tableWith(GoodHeader, code + "pass: glyphs\n") << u"only 'pass: unicode'"_s;
    QTest::newRow("not UTF-8") << tableWith(GoodHeader + "\xff\xfe", code) << u"not UTF-8"_s;
    QTest::newRow("a zero byte") << tableWith(GoodHeader, code + '\0') << u"zero byte"_s;
    QTest::newRow("a control in an alias")
        << tableWith(GoodHeader + " | A\x1b[2Jlias", code) << u"control character"_s;
    QTest::newRow("an empty name")
        << tableWith("id: bad\nname:\nscript: Test", code) << u"empty name"_s;
    QTest::newRow("far too large")
        << tableWith(GoodHeader, code + QByteArray("# padding\n").repeated(500000))
        << u"larger than"_s;
    QTest::newRow("a named pipe") << QByteArray("<pipe>") << u"not an ordinary file"_s;
}

// Skipped with a warning that names the file and the fault; the good table
// beside it is read.
void TestEncodings::brokenTablesSkipped()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, mentions);
    QTemporaryDir folder;
    QVERIFY(writeTable(folder.path(), u"good"_s, {u"Good"_s}, {{'a', u"a"_s}}));
    const QString path = folder.filePath(u"bad.enc"_s);
    std::optional<NamedPipe> pipe;
    if (table == "<pipe>")
        QVERIFY(pipe.emplace(path).isMade());
    else
        QVERIFY(writeFile(path, table));
    if (!mentions.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"the encoding table .*bad\\.enc is skipped: .*"_s +
                                                QRegularExpression::escape(mentions)));
    }
    const EncodingLibrary library = EncodingLibrary::fromFolder(folder.path());
    QVERIFY(library.byId(u"good"_s));
    QCOMPARE(bool(library.byId(u"bad"_s)), mentions.isEmpty());
    QCOMPARE(library.all().size(), mentions.isEmpty() ? 2 : 1);
    if (pipe)
        QVERIFY2(!pipe->released(), "the named pipe was opened as a table");
}

void TestEncodings::firstTableOfAnIdWins()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(writeTable(first.path(), u"same"_s, {u"First"_s}, {{'a', u"\u03b1"_s}}));
    QVERIFY(writeTable(second.path(), u"same"_s, {u"Second"_s}, {{'a', u"\u05d0"_s}}));
    QVERIFY(writeTable(second.path(), u"only-second"_s, {u"Only"_s}, {{'a', u"a"_s}}));
    const EncodingLibrary library =
        EncodingLibrary::fromFolders({first.filePath(u"missing"_s), first.path(), second.path()});
    QCOMPARE(library.all().size(), 2);
    QCOMPARE(library.all().front()->id, u"only-second"_s); // sorted by id
    const auto same = library.byId(u"same"_s);
    QVERIFY(same);
    QCOMPARE(same->aliases, QStringList{u"First"_s});
    QCOMPARE(library.converter(*same)->convert("a"), std::u32string(U"\u03b1"));
    QVERIFY(library.byFamilyName(u"Second"_s).isEmpty());
}

void TestEncodings::dataFolders_data()
{
    QTest::addColumn<QByteArray>("dirs");   // "<unset>" for none
    QTest::addColumn<QStringList>("after"); // after the program's own folder
    QTest::newRow("unset: /usr/local/share and /usr/share")
        << QByteArray("<unset>")
        << QStringList{u"/usr/local/share/orvalis/encodings"_s, u"/usr/share/orvalis/encodings"_s};
    QTest::newRow("empty: the same")
        << QByteArray("")
        << QStringList{u"/usr/local/share/orvalis/encodings"_s, u"/usr/share/orvalis/encodings"_s};
    QTest::newRow("in its order, relative ones left out, each once")
        << QByteArray("/opt/b:relative:/opt/a/::/opt/b")
        << QStringList{u"/opt/b/orvalis/encodings"_s, u"/opt/a/orvalis/encodings"_s};
}

void TestEncodings::dataFolders()
{
    QFETCH(QByteArray, dirs);
    QFETCH(QStringList, after);
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    if (dirs == "<unset>")
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", dirs);
    const QStringList folders = EncodingLibrary::dataFolders();
    qputenv("XDG_DATA_DIRS", saved);
    const QString own =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../share/orvalis/encodings"_s);
    QCOMPARE(folders, QStringList{own} + after);
}

Run TestEncodings::run(const QStringList& arguments, const QByteArray& input,
                       const QString& dataDirs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
    env.insert(u"FONTCONFIG_FILE"_s, QStringLiteral(ORVALIS_FONTS_CONF));
    env.insert(u"XDG_DATA_HOME"_s, m_data.path());
    // The program's own folder (the build tree's) and these alone.
    env.insert(u"XDG_DATA_DIRS"_s, dataDirs.isEmpty() ? m_data.filePath(u"none"_s) : dataDirs);
    return runCommand(QStringLiteral(ORVALIS_BINARY), arguments, env, input);
}

// Every table, one line each, sorted by id: id, name, script, aliases.
void TestEncodings::listEncodings()
{
    QByteArray expected;
    for (const QString& id : tableIds()) {
        const auto encoding = buildLibrary().byId(id);
        QVERIFY(encoding);
        expected +=
            (QStringList{id, encoding->name, encoding->script, encoding->aliases.join(u", "_s)}
                 .join(u'\t') +
             u'\n')
                .toUtf8();
    }
    const Run listed = run({u"--list-encodings"_s}, {});
    QCOMPARE(listed.err, QByteArray());
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out, expected);
}

void TestEncodings::unknownEncoding_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("mentions");
    QTest::newRow("with --convert")
        << QStringList{u"--convert"_s, LatinNames, u"--encoding"_s, u"no-such-encoding"_s}
        << QByteArray("\"no-such-encoding\"");
    QTest::newRow("for the window") << QStringList{u"--encoding"_s, u"no-such-encoding"_s}
                                    << QByteArray("\"no-such-encoding\"");
    QTest::newRow("an id with a line break stays one line")
        << QStringList{u"--encoding"_s, u"no\nsuch"_s} << QByteArray("\"no\\u{000a}such\"");
    QTest::newRow("no id") << QStringList{u"--encoding"_s} << QByteArray("--encoding");
}

// Status 2 and one line that names the id and points to the list, before
// any display is asked for.
void TestEncodings::unknownEncoding()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, mentions);
    const Run failed = run(arguments, "ab\n");
    QCOMPARE(failed.exitCode, 2);
    QVERIFY2(failed.err.contains(mentions), failed.err.constData());
    QCOMPARE(failed.err.count('\n'), 1);
    QVERIFY(failed.err.startsWith("orvalis: "));
    if (arguments.size() > 1 || arguments.front() != u"--encoding"_s)
        QVERIFY2(failed.err.contains("--list-encodings"), failed.err.constData());
    QCOMPARE(failed.out, QByteArray());
}

void TestEncodings::convertsWithLibraryFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    for (const QString& id : tableIds()) {
        QString error;
        const auto samples = samplesOf(id, &error);
        if (!samples || samples->isEmpty())
            continue; // hasSamples fails for it
        QTest::newRow(qPrintable(id)) << fixtureFamily(*buildLibrary().byId(id))
                                      << samples->front().bytes << samples->front().expected;
    }
}

// orvalis --convert with the font of an encoding's family, as a user has it.
void TestEncodings::convertsWithLibraryFont()
{
    QFETCH(QString, family);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const Run converted = run({u"--convert"_s, family}, bytes + "\n" + bytes);
    QCOMPARE(converted.err, QByteArray());
    QCOMPARE(converted.exitCode, 0);
    QCOMPARE(pointsText(QString::fromUtf8(converted.out)), pointsText(expected + u'\n' + expected));
}

// The renamed copy is no encoding's by name; --encoding makes it one.
void TestEncodings::convertForced()
{
    QString error;
    const auto samples = samplesOf(CopiedId, &error);
    QVERIFY2(samples && !samples->isEmpty(), qPrintable(error));
    const Sample& sample = samples->front();
    const Run plain = run({u"--convert"_s, RenamedCopy}, sample.bytes);
    QCOMPARE(plain.exitCode, 1);
    QVERIFY(QString::fromUtf8(plain.out) != sample.expected);
    const Run forced = run({u"--convert"_s, RenamedCopy, u"--encoding"_s, CopiedId}, sample.bytes);
    QCOMPARE(forced.err, QByteArray());
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(pointsText(QString::fromUtf8(forced.out)), pointsText(sample.expected));
}

void TestEncodings::convertWithoutTheFont_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the family's name, as a PDF's subset names it")
        << QStringList{u"--convert"_s, u"ABCDEF+AcadNusx-Bold"_s} << 0;
    QTest::newRow("--encoding with a family not installed")
        << QStringList{u"--convert"_s, u"No Such Font"_s, u"--encoding"_s, CopiedId} << 0;
    QTest::newRow("no encoding and no font") << QStringList{u"--convert"_s, u"No Such Font"_s} << 2;
}

// A document from someone else, in a font not installed here, converts where
// the library knows the font's encoding.
void TestEncodings::convertWithoutTheFont()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QString error;
    const auto samples = samplesOf(CopiedId, &error);
    QVERIFY2(samples && !samples->isEmpty(), qPrintable(error));
    const Sample& sample = samples->front();
    const Run converted = run(arguments, sample.bytes);
    QCOMPARE(converted.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(converted.err, QByteArray());
        QCOMPARE(pointsText(QString::fromUtf8(converted.out)), pointsText(sample.expected));
    } else {
        QCOMPARE(converted.err,
                 QByteArray("orvalis: the font family \"No Such Font\" is not installed.\n"));
    }
}

// Two installed tables that name the family: --convert says so in one line,
// and converts as without them.
void TestEncodings::convertSaysAmbiguous()
{
    QTemporaryDir share;
    const QString folder = share.filePath(u"orvalis/encodings"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeTable(folder, u"first"_s, {LatinNames}, {{'a', u"\u03b1"_s}}));
    QVERIFY(writeTable(folder, u"second"_s, {LatinNames}, {{'a', u"\u05d0"_s}}));
    const Run converted = run({u"--convert"_s, LatinNames, u"--presumed-ok"_s}, "ab", share.path());
    QCOMPARE(converted.out, QByteArray("ab"));
    QCOMPARE(converted.exitCode, 0);
    QCOMPARE(converted.err,
             QByteArray("orvalis: the font family \"Orvalis Test Latin Names\": several encodings "
                        "fit the family, none is taken: Test first (first), Test second (second) "
                        "(--encoding takes one).\n"));
}

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
