// SPDX-License-Identifier: GPL-3.0-or-later
// The font map layer without a display: what codes of real and fixture fonts
// mean, by glyph names and by user maps, and the words said about them. The
// fonts come from the test's own fontconfig configuration (fonts.conf.in).
#include "fixturefiles.h"
#include "meaning/adobeglyphlist.h"
#include "meaning/fontmaps.h"
#include "meaning/mapprobe.h"
#include "meaning/meaningtext.h"
#include "meaning/unicodenames.h"
#include "meaning/usermap.h"
#include "namedpipe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// These tests read the glyph names and the user's maps; the library's
// encodings, which would decide the symbol fonts' codes first, are left out
// (tst_encodings has them).
const EncodingLibrary& noEncodings()
{
    static const EncodingLibrary none = EncodingLibrary::fromFolders({});
    return none;
}
} // namespace
using Source = FontMap::Source;
using Naming = AdobeGlyphList::Naming;

Q_DECLARE_METATYPE(FontMap::Source)
Q_DECLARE_METATYPE(AdobeGlyphList::Naming)

namespace {

const QString UrwSymbol = u"Standard Symbols PS"_s;
const QString UrwDingbats = u"D050000L"_s;
const QString liberation = u"Liberation Serif"_s;
const QString LatinNames = u"Orvalis Test Latin Names"_s;
const QString greek = u"Orvalis Test Greek"_s;
const QString PlainFixture = u"Orvalis Test"_s;
const QString HebrewFixture = u"Orvalis Test Hebrew"_s;
const QString SymbolFixture = u"Orvalis Test Symbol"_s;
const QString SymbolNames = u"Orvalis Test Symbol Names"_s;
const QString TexFixture = u"Orvalis Test TeX"_s;
const QString NoSuchFamily = u"Orvalis No Such Family"_s;

QString chars(std::initializer_list<char32_t> points)
{
    return QString::fromUcs4(points.begin(), qsizetype(points.size()));
}

// Installs fixture maps for families: "plain.map" as "<family>.map", or
// compiled as "<family>.tec" when the suffix says so.
bool install(const QString& folder, const QString& family, const QString& fixture,
             const QString& suffix)
{
    QByteArray data = fixtureMap(fixture);
    if (data.isEmpty())
        return false;
    if (suffix == u".tec"_s) {
        const std::optional<QByteArray> table = UserMap::compile(data, nullptr);
        if (!table)
            return false;
        data = *table;
    }
    return writeFile(QDir(folder).filePath(family + suffix), data);
}

QString formsText(const QList<MapProbe::OtherForm>& forms)
{
    QStringList parts;
    for (const MapProbe::OtherForm& form : forms)
        parts.append(form.where + u": "_s + form.text);
    return parts.join(u"; "_s);
}

} // namespace

class TestFontMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void glyphNames_data();
    void glyphNames();
    void blankAndZeroWidthGlyphs_data();
    void blankAndZeroWidthGlyphs();
    void symbolFontPieces_data();
    void symbolFontPieces();
    void texFontNames_data();
    void texFontNames();

    void userMaps_data();
    void userMaps();
    void mapErrors_data();
    void mapErrors();
    void crashingMapIsContained();

    void keptUntilAFileChanges_data();
    void keptUntilAFileChanges();
    void failedMapReportedOncePerChange();
    void unreadableMapReportedOnce_data();
    void unreadableMapReportedOnce();
    void mapsFolderFollowsXdgDataHome_data();
    void mapsFolderFollowsXdgDataHome();

    void glyphListRules_data();
    void glyphListRules();
    void glyphListIsWhole();
    void texGlyphListIsWhole();
    void greekFontsByTheirNames_data();
    void greekFontsByTheirNames();
    void namingByTheNames_data();
    void namingByTheNames();

    void unicodeNames_data();
    void unicodeNames();
    void toolTips_data();
    void toolTips();
    void accessibleNames_data();
    void accessibleNames();
    void phraseMeanings_data();
    void phraseMeanings();
};

void TestFontMap::initTestCase()
{
    // The fixtures and fonts-wine reach fontconfig only through the test's
    // own configuration.
    QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith(u"fonts.conf"_s),
             "FONTCONFIG_FILE is not the test's own");
    for (const QString& family : {UrwSymbol, UrwDingbats, liberation, LatinNames, greek,
                                  SymbolNames, TexFixture, u"Wingdings"_s, u"Marlett"_s}) {
        QVERIFY2(FontMap::build(family, {}, noEncodings()).isFontFound(), qPrintable(family));
    }
}

void TestFontMap::glyphNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("detail"); // contained in the meaning's detail

    const auto row = [](const char* name, const QString& family, int code, const QString& text,
                        Source source, const QString& detail) {
        QTest::newRow(name) << family << code << text << source << detail;
    };
    row("Standard Symbols PS 'a' is alpha by its name", UrwSymbol, 0x61, chars({0x03B1}),
        Source::GlyphNames, u"alpha"_s);
    row("Standard Symbols PS '0' counts its name zero too", UrwSymbol, 0x30, u"0"_s,
        Source::GlyphNames, u"zero"_s);
    row("Standard Symbols PS 0xA0 is the euro", UrwSymbol, 0xA0, chars({0x20AC}),
        Source::GlyphNames, u"Euro"_s);
    row("Standard Symbols PS 0x44 Delta is the Greek letter, not the increment", UrwSymbol, 0x44,
        chars({0x0394}), Source::GlyphNames, u"Delta"_s);
    row("Standard Symbols PS 0x57 Omega is the Greek letter, not the ohm sign", UrwSymbol, 0x57,
        chars({0x03A9}), Source::GlyphNames, u"Omega"_s);
    row("Standard Symbols PS 0x6D mu is the Greek letter, not the micro sign", UrwSymbol, 0x6D,
        chars({0x03BC}), Source::GlyphNames, u"mu"_s);
    row("Standard Symbols PS 0x80 apple is a private-use name", UrwSymbol, 0x80, QString(),
        Source::Unknown, u"private-use"_s);
    row("D050000L 'a' a60 is a dingbat", UrwDingbats, 0x61, chars({0x2741}), Source::GlyphNames,
        u"a60"_s);
    row("D050000L 0xAD a121 is a circled two", UrwDingbats, 0xAD, chars({0x2461}),
        Source::GlyphNames, u"a121"_s);
    row("Liberation Serif 'a' is presumed Latin", liberation, 0x61, u"a"_s, Source::PresumedLatin,
        u"a"_s);
    row("Liberation Serif 0x80 is presumed the Windows-1252 euro", liberation, 0x80,
        chars({0x20AC}), Source::PresumedLatin, u"Euro"_s);
    row("Liberation Serif 0x81 has no glyph", liberation, 0x81, QString(), Source::Unknown,
        u"no glyph"_s);
    row("Latin names on Greek shapes read as presumed Latin", LatinNames, 0x61, u"a"_s,
        Source::PresumedLatin, u"a"_s);
    row("Latin names fixture 0x9C is presumed oe", LatinNames, 0x9C, chars({0x0153}),
        Source::PresumedLatin, u"oe"_s);
    row("a nameless ordinary font is presumed Latin", PlainFixture, 0x61, u"a"_s,
        Source::PresumedLatin, QString());
    row("a nameless font's blank glyph on the space's code is the space", PlainFixture, 0x20,
        u" "_s, Source::GlyphNames, u"blank glyph"_s);
    row("a legacy font's letters with Latin names are presumed Latin", HebrewFixture, 0x61, u"a"_s,
        Source::PresumedLatin, u"a"_s);
    row("but its blank glyph named space is the space", HebrewFixture, 0x20, u" "_s,
        Source::GlyphNames, u"space"_s);
    row("Latin names fixture's blank space is the space", LatinNames, 0x20, u" "_s,
        Source::GlyphNames, u"space"_s);
    row("Greek fixture 'a' is alpha", greek, 0x61, chars({0x03B1}), Source::GlyphNames, u"alpha"_s);
    row("Greek fixture '0' zero counts in a font whose names mean something", greek, 0x30, u"0"_s,
        Source::GlyphNames, u"zero"_s);
    row("a ligature name gives both characters", greek, 0x6C, chars({0x03B1, 0x03B9}),
        Source::GlyphNames, u"alpha_iota"_s);
    row("a suffix after the dot is dropped", greek, 0x6D, chars({0x03B1}), Source::GlyphNames,
        u"alpha.alt"_s);
    row("a uXXXXX name reaches beyond the BMP", greek, 0x6B, chars({0x1D6FC}), Source::GlyphNames,
        u"u1D6FC"_s);
    row("the accent is the combining acute", greek, 0x60, chars({0x0301}), Source::GlyphNames,
        u"uni0301"_s);
    row("radicalex is Adobe's private use, no meaning", greek, 0x6A, QString(), Source::Unknown,
        u"private-use"_s);
    row("a name in no list is unknown", greek, 0x6F, QString(), Source::Unknown,
        u"\"orvalisunknown\" is in no list"_s);
    row("an empty code of the Greek fixture is unknown", greek, 0x63, QString(), Source::Unknown,
        u"no glyph"_s);
    row("a symbol font's alpha counts", SymbolNames, 0x61, chars({0x03B1}), Source::GlyphNames,
        u"alpha"_s);
    row("a symbol font's heart counts", SymbolNames, 0x63, chars({0x2665}), Source::GlyphNames,
        u"heart"_s);
    row("a symbol font's b on 'b' says nothing", SymbolNames, 0x62, QString(), Source::Unknown,
        u"only repeats"_s);
    row("a symbol font's private-use name is no meaning", SymbolNames, 0x41, QString(),
        Source::Unknown, u"private-use"_s);
    row("a nameless symbol font is not presumed Latin", SymbolFixture, 0x61, QString(),
        Source::Unknown, u"no name"_s);
    row("Marlett's 'a' on an icon says nothing", u"Marlett"_s, 0x61, QString(), Source::Unknown,
        u"only repeats"_s);
    row("Marlett's zero on an icon says nothing", u"Marlett"_s, 0x30, QString(), Source::Unknown,
        u"only repeats"_s);
    row("Wingdings boxshadowdwn is in no list", u"Wingdings"_s, 0x71, QString(), Source::Unknown,
        u"boxshadowdwn"_s);
    row("Wingdings' blank space is the space, though its name repeats the code", u"Wingdings"_s,
        0x20, u" "_s, Source::GlyphNames, u"space"_s);
    row("Wingdings has no glyph on 'a'", u"Wingdings"_s, 0x61, QString(), Source::Unknown,
        u"no glyph"_s);
    row("an unknown family is not another font's", NoSuchFamily, 0x61, QString(), Source::Unknown,
        u"no font of this family"_s);
}

void TestFontMap::glyphNames()
{
    QFETCH(QString, family);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(Source, source);
    QFETCH(QString, detail);

    const FontMap map = FontMap::build(family, {}, noEncodings());
    const FontMap::Meaning& meaning = map.meaning(uchar(code));
    QCOMPARE(meaning.source, source);
    QCOMPARE(meaning.text, text);
    QVERIFY2(meaning.detail.contains(detail), qPrintable(meaning.detail));
    QVERIFY(meaning.otherForms.isEmpty());
}

void TestFontMap::blankAndZeroWidthGlyphs_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hasGlyph");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("zeroWidth");

    QTest::newRow("Liberation's space is blank") << liberation << 0x20 << true << true << false;
    QTest::newRow("Liberation's no-break space is blank")
        << liberation << 0xA0 << true << true << false;
    QTest::newRow("Liberation's 'a' is drawn") << liberation << 0x61 << true << false << false;
    QTest::newRow("the fixture's accent has no width")
        << PlainFixture << 0x60 << true << false << true;
    QTest::newRow("the Greek fixture's accent has no width")
        << greek << 0x60 << true << false << true;
    QTest::newRow("an empty code has no glyph") << greek << 0x63 << false << false << false;
    QTest::newRow("Wingdings' space is blank") << u"Wingdings"_s << 0x20 << true << true << false;
}

void TestFontMap::blankAndZeroWidthGlyphs()
{
    QFETCH(QString, family);
    QFETCH(int, code);
    QFETCH(bool, hasGlyph);
    QFETCH(bool, blank);
    QFETCH(bool, zeroWidth);

    const FontMap map = FontMap::build(family, {}, noEncodings());
    const FontFace::Glyph& glyph = map.glyph(uchar(code));
    QCOMPARE(glyph.index != 0, hasGlyph);
    QCOMPARE(glyph.blank, blank);
    QCOMPARE(glyph.zeroWidth, zeroWidth);
}

// The symbol font's marks and pieces, which the Adobe list gives private-use
// characters, against the characters of Apple's symbol table for their
// codes. The sans-serif marks are the marks (Apple adds a private-use
// variant tag); the radical extender and the Apple logo have no character.
void TestFontMap::symbolFontPieces_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("point"); // 0: no meaning

    const struct {
        int code;
        const char* name;
        uint point;
    } pieces[] = {
        {0x60, "radicalex", 0},           {0xBD, "arrowvertex", 0x23D0},
        {0xBE, "arrowhorizex", 0x23AF},   {0xD2, "registerserif", 0x00AE},
        {0xD3, "copyrightserif", 0x00A9}, {0xD4, "trademarkserif", 0x2122},
        {0xE2, "registersans", 0x00AE},   {0xE3, "copyrightsans", 0x00A9},
        {0xE4, "trademarksans", 0x2122},  {0xE6, "parenlefttp", 0x239B},
        {0xE7, "parenleftex", 0x239C},    {0xE8, "parenleftbt", 0x239D},
        {0xE9, "bracketlefttp", 0x23A1},  {0xEA, "bracketleftex", 0x23A2},
        {0xEB, "bracketleftbt", 0x23A3},  {0xEC, "bracelefttp", 0x23A7},
        {0xED, "braceleftmid", 0x23A8},   {0xEE, "braceleftbt", 0x23A9},
        {0xEF, "braceex", 0x23AA},        {0xF3, "integraltp", 0x2320},
        {0xF4, "integralex", 0x23AE},     {0xF5, "integralbt", 0x2321},
        {0xF6, "parenrighttp", 0x239E},   {0xF7, "parenrightex", 0x239F},
        {0xF8, "parenrightbt", 0x23A0},   {0xF9, "bracketrighttp", 0x23A4},
        {0xFA, "bracketrightex", 0x23A5}, {0xFB, "bracketrightbt", 0x23A6},
        {0xFC, "bracerighttp", 0x23AB},   {0xFD, "bracerightmid", 0x23AC},
        {0xFE, "bracerightbt", 0x23AD},
    };
    for (const auto& piece : pieces) {
        QTest::addRow("0x%X %s", piece.code, piece.name)
            << piece.code << QString::fromLatin1(piece.name) << piece.point;
    }
}

void TestFontMap::symbolFontPieces()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(uint, point);

    const FontMap map = FontMap::build(UrwSymbol, {}, noEncodings());
    QCOMPARE(QString::fromLatin1(map.glyph(uchar(code)).name), name);
    const FontMap::Meaning& meaning = map.meaning(uchar(code));
    if (point) {
        QCOMPARE(meaning.source, Source::GlyphNames);
        QCOMPARE(meaning.text, chars({char32_t(point)}));
    } else {
        QCOMPARE(meaning.source, Source::Unknown);
        QVERIFY2(meaning.detail.contains(u"private-use"_s), qPrintable(meaning.detail));
    }
}

// A font named as TeX names its glyphs is read by TeX's glyph list: its own
// names get their characters, and the names TeX reads otherwise than Adobe
// ("phi" the stroked phi, "phi1" the open one) are read TeX's way. Standard
// Symbols PS, named by Adobe, keeps Adobe's phi.
void TestFontMap::texFontNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    const auto row = [](const char* what, const QString& family, int code, char32_t point,
                        const char* name) {
        QTest::newRow(what) << family << code << chars({point}) << QString::fromLatin1(name);
    };
    row("epsilon1 is the lunate epsilon", TexFixture, 0x45, 0x03F5, "epsilon1");
    row("epsilon is the Adobe list's epsilon", TexFixture, 0x65, 0x03B5, "epsilon");
    row("phi is the stroked phi", TexFixture, 0x66, 0x03D5, "phi");
    row("phi1 is the open phi", TexFixture, 0x46, 0x03C6, "phi1");
    row("star", TexFixture, 0x2A, 0x22C6, "star");
    row("lscript", TexFixture, 0x6C, 0x2113, "lscript");
    row("prime", TexFixture, 0x27, 0x2032, "prime");
    row("owner", TexFixture, 0x6F, 0x220B, "owner");
    row("angbracketleft", TexFixture, 0x3C, 0x27E8, "angbracketleft");
    row("angbracketright", TexFixture, 0x3E, 0x27E9, "angbracketright");
    row("coproduct", TexFixture, 0x43, 0x2A3F, "coproduct");
    row("circledot", TexFixture, 0x4F, 0x2299, "circledot");
    row("TeX's heart is the white heart", TexFixture, 0x68, 0x2661, "heart");
    row("TeX's dotlessj is no private use", TexFixture, 0x6A, 0x0237, "dotlessj");
    row("an Adobe name reads as ever", TexFixture, 0x61, 0x03B1, "alpha");
    row("the blank space is the space", TexFixture, 0x20, 0x0020, "space");
    row("Standard Symbols PS phi is the open phi", UrwSymbol, 0x66, 0x03C6, "phi");
    row("Standard Symbols PS phi1 is the stroked phi", UrwSymbol, 0x6A, 0x03D5, "phi1");
    row("Standard Symbols PS heart is the black heart", UrwSymbol, 0xA9, 0x2665, "heart");
}

void TestFontMap::texFontNames()
{
    QFETCH(QString, family);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, name);

    const FontMap map = FontMap::build(family, {}, noEncodings());
    QCOMPARE(QString::fromLatin1(map.glyph(uchar(code)).name), name);
    const FontMap::Meaning& meaning = map.meaning(uchar(code));
    QCOMPARE(meaning.source, Source::GlyphNames);
    QCOMPARE(meaning.text, text);
    QCOMPARE(meaning.detail, name);
}

void TestFontMap::userMaps_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("installed"); // fixture and suffix, in pairs
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("otherForms");

    const QStringList plain{u"plain.map"_s, u".map"_s};
    const QStringList context{u"context.map"_s, u".map"_s};
    const QStringList broken{u"broken.map"_s, u".map"_s};
    const QStringList plainCompiled{u"plain.map"_s, u".tec"_s};

    QTest::newRow("the map's beta with an acute wins over the font's beta")
        << UrwSymbol << context << 0x62 << chars({0x03B2, 0x0301}) << Source::UserMap
        << u"Standard Symbols PS.map"_s << QString();
    QTest::newRow("a code the map leaves falls to the font's names")
        << UrwSymbol << plain << 0x71 << chars({0x03B8}) << Source::GlyphNames << u"theta"_s
        << QString();
    QTest::newRow("Latin names on Greek shapes read as alpha once a map says so")
        << LatinNames << plain << 0x61 << chars({0x03B1}) << Source::UserMap
        << u"Orvalis Test Latin Names.map"_s << QString();
    QTest::newRow("a code the map leaves stays presumed Latin")
        << LatinNames << plain << 0x63 << u"c"_s << Source::PresumedLatin << u"c"_s << QString();
    QTest::newRow("sigma inside a word, final sigma elsewhere")
        << liberation << context << 0x73 << chars({0x03C3}) << Source::UserMap
        << u"Liberation Serif.map"_s
        << u"at the end of a word, before a space, alone: "_s + chars({0x03C2});
    QTest::newRow("a meaning that could slide against an alpha beside it is cut where it fits")
        << liberation << context << 0x78 << chars({0x03B2, 0x03B1}) << Source::UserMap
        << u"Liberation Serif.map"_s << QString();
    QTest::newRow("an accent alone is the combining mark")
        << liberation << context << 0x27 << chars({0x0301}) << Source::UserMap
        << u"Liberation Serif.map"_s << QString();
    QTest::newRow("a code the map deletes has no text")
        << liberation << context << 0x7E << QString() << Source::UserMap
        << u"Liberation Serif.map"_s << QString();
    QTest::newRow("the space maps to itself")
        << liberation << context << 0x20 << u" "_s << Source::UserMap << u"Liberation Serif.map"_s
        << QString();
    QTest::newRow("a compiled map is used when there is no source")
        << LatinNames << plainCompiled << 0x61 << chars({0x03B1}) << Source::UserMap
        << u"Orvalis Test Latin Names.tec"_s << QString();
    QTest::newRow("the source wins over the compiled map")
        << LatinNames << plainCompiled + context << 0x62 << chars({0x03B2, 0x0301})
        << Source::UserMap << u"Orvalis Test Latin Names.map"_s << QString();
    QTest::newRow("a broken source leaves its codes to the font")
        << UrwDingbats << broken << 0x61 << chars({0x2741}) << Source::GlyphNames << u"a60"_s
        << QString();
    QTest::newRow("a broken source does not hand over to the compiled map")
        << LatinNames << plainCompiled + broken << 0x61 << u"a"_s << Source::PresumedLatin << u"a"_s
        << QString();
    QTest::newRow("a map decides for a family that is not installed")
        << NoSuchFamily << plain << 0x61 << chars({0x03B1}) << Source::UserMap
        << u"Orvalis No Such Family.map"_s << QString();
    QTest::newRow("and leaves the rest unknown")
        << NoSuchFamily << plain << 0x71 << QString() << Source::Unknown
        << u"no font of this family"_s << QString();
}

void TestFontMap::userMaps()
{
    QFETCH(QString, family);
    QFETCH(QStringList, installed);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(Source, source);
    QFETCH(QString, detail);
    QFETCH(QString, otherForms);

    QTemporaryDir maps;
    QVERIFY(maps.isValid());
    for (qsizetype i = 0; i + 1 < installed.size(); i += 2)
        QVERIFY(install(maps.path(), family, installed[i], installed[i + 1]));

    const FontMap map = FontMap::build(family, maps.path(), noEncodings());
    const FontMap::Meaning& meaning = map.meaning(uchar(code));
    QCOMPARE(meaning.source, source);
    QCOMPARE(meaning.text, text);
    QVERIFY2(meaning.detail.contains(detail), qPrintable(meaning.detail));
    QCOMPARE(formsText(meaning.otherForms), otherForms);
}

void TestFontMap::mapErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // empty: the map is usable

    QTest::newRow("an unknown name, with its line")
        << u"x.map"_s << fixtureMap(u"broken.map"_s)
        << u"unexpected identifier: \"greek_small_letter_nonsense\" at line 7"_s;
    QTest::newRow("every bad line has its message")
        << u"x.map"_s
        << QByteArray("EncodingName \"x\"\npass(Byte_Unicode)\n0x61 <> U+3B1\n0x62 <> nonsense\n")
        << u"Unicode value (U+xxxx) must have 4-6 hex digits at line 3\n"
           u"unexpected identifier: \"nonsense\" at line 4"_s;
    QTest::newRow("a map without a name")
        << u"x.map"_s << QByteArray("pass(Byte_Unicode)\n0x61 <> U+03B1\n")
        << u"EncodingName or LHSName must be specified at line 2"_s;
    QTest::newRow("a compiled map that is no table")
        << u"x.tec"_s << QByteArray("not a table") << u"cannot use it as a compiled map"_s;
    QTest::newRow("a map written from Unicode to bytes is read backwards")
        << u"x.map"_s
        << QByteArray("EncodingName \"x\"\nLHSName \"UNICODE\"\nRHSName \"x\"\n"
                      "pass(Unicode_Byte)\nU+03B1 <> 0x61\n")
        << QString();
    QTest::newRow("a map of Unicode to Unicode does not read bytes")
        << u"x.map"_s << QByteArray("EncodingName \"x\"\npass(Unicode)\nU+0061 <> U+03B1\n")
        << u"does not map bytes to Unicode"_s;
}

void TestFontMap::mapErrors()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(file), content));
    const UserMap map = UserMap::load(dir.filePath(file));
    QCOMPARE(map.fileName(), file);
    QVERIFY2(error.isEmpty() ? map.error().isEmpty() : map.error().contains(error),
             qPrintable(map.error()));
    QCOMPARE(map.isUsable(), error.isEmpty());
    const auto readings = MapProbe::readAll(map);
    const auto decided = std::count_if(readings.begin(), readings.end(),
                                       [](const auto& reading) { return reading.has_value(); });
    QCOMPARE(decided, error.isEmpty() ? 1 : 0);
}

// TECkit's compiler dies of a segmentation fault on this source (found by
// fuzz_usermap); the map is read in a child process, so the program lives on
// and the codes go to the font.
void TestFontMap::crashingMapIsContained()
{
    QTemporaryDir maps;
    QVERIFY(install(maps.path(), UrwSymbol, u"crashes-teckit.map"_s, u".map"_s));
    const FontMap map = FontMap::build(UrwSymbol, maps.path(), noEncodings());
    QCOMPARE(map.mapError(), u"TECkit crashed on it (signal 11)"_s);
    QCOMPARE(map.mapFile(), UrwSymbol + u".map"_s);
    QCOMPARE(map.meaning(0x61).source, Source::GlyphNames);
    QCOMPARE(map.meaning(0x61).text, chars({0x03B1}));
}

void TestFontMap::keptUntilAFileChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rebuilt");

    QTest::newRow("nothing changed keeps the map") << u"none"_s << false;
    QTest::newRow("a rewritten map rebuilds") << u"rewrite"_s << true;
    QTest::newRow("a map touched to the same size rebuilds") << u"touch"_s << true;
    QTest::newRow("a removed map rebuilds") << u"remove"_s << true;
    QTest::newRow("a compiled map added beside it rebuilds") << u"add tec"_s << true;
}

void TestFontMap::keptUntilAFileChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, rebuilt);

    QTemporaryDir dir;
    QVERIFY(install(dir.path(), LatinNames, u"plain.map"_s, u".map"_s));
    FontMaps maps(dir.path());
    maps.setLibrary(noEncodings());
    const std::shared_ptr<const FontMap> first = maps.forFamily(LatinNames);
    QCOMPARE(first->meaning(0x61).source, Source::UserMap);

    const QString path = dir.filePath(LatinNames + u".map"_s);
    if (change == u"rewrite"_s) {
        QVERIFY(install(dir.path(), LatinNames, u"context.map"_s, u".map"_s));
    } else if (change == u"touch"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                 QFileDevice::FileModificationTime));
    } else if (change == u"remove"_s) {
        QVERIFY(QFile::remove(path));
    } else if (change == u"add tec"_s) {
        QVERIFY(install(dir.path(), LatinNames, u"plain.map"_s, u".tec"_s));
    }
    const std::shared_ptr<const FontMap> second = maps.forFamily(LatinNames);
    QCOMPARE(second != first, rebuilt);
    if (change == u"remove"_s)
        QCOMPARE(second->meaning(0x61).source, Source::PresumedLatin);
}

void TestFontMap::failedMapReportedOncePerChange()
{
    QTemporaryDir dir;
    QVERIFY(install(dir.path(), UrwSymbol, u"broken.map"_s, u".map"_s));
    FontMaps maps(dir.path());
    maps.setLibrary(noEncodings());
    QSignalSpy failed(&maps, &FontMaps::mapFailed);

    maps.forFamily(UrwSymbol);
    maps.forFamily(UrwSymbol);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), UrwSymbol);
    QCOMPARE(failed[0][1].toString(), UrwSymbol + u".map"_s);
    QVERIFY(failed[0][2].toString().contains(u"at line 7"_s));

    QByteArray worse = fixtureMap(u"broken.map"_s) + "0x64 <> nonsense_too\n";
    QVERIFY(writeFile(dir.filePath(UrwSymbol + u".map"_s), worse));
    maps.forFamily(UrwSymbol);
    QCOMPARE(failed.size(), 2);
    QVERIFY(failed[1][2].toString().contains(u"at line 8"_s));

    QVERIFY(install(dir.path(), UrwSymbol, u"plain.map"_s, u".map"_s));
    QCOMPARE(maps.forFamily(UrwSymbol)->mapError(), QString());
    QCOMPARE(failed.size(), 2);
}

void TestFontMap::unreadableMapReportedOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("why");
    for (const QString& suffix : {u".map"_s, u".edits.map"_s, u".tec"_s}) {
        QTest::addRow("a named pipe as %s", qPrintable(suffix))
            << u"pipe"_s << suffix << u"it is not an ordinary file"_s;
        QTest::addRow("a dangling symlink as %s", qPrintable(suffix))
            << u"dangling"_s << suffix << u"No such file or directory"_s;
        QTest::addRow("a looping symlink as %s", qPrintable(suffix))
            << u"loop"_s << suffix << u"Too many levels of symbolic links"_s;
    }
}

// A map in the folder that cannot be read is a map that cannot be used,
// said once (and never waited for: a named pipe is not opened as a file);
// its codes keep the font's meanings, and once it is gone the map is built
// again without it.
void TestFontMap::unreadableMapReportedOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    QFETCH(QString, why);

    QTemporaryDir dir;
    const QString path = dir.filePath(UrwSymbol + suffix);
    std::optional<NamedPipe> pipe;
    if (kind == u"pipe"_s) {
        pipe.emplace(path);
        QVERIFY(pipe->isMade());
    } else if (kind == u"dangling"_s) {
        QVERIFY(QFile::link(dir.filePath(u"gone.map"_s), path));
    } else {
        QVERIFY(QFile::link(path, path));
    }
    FontMaps maps(dir.path());
    maps.setLibrary(noEncodings());
    QSignalSpy failed(&maps, &FontMaps::mapFailed);
    const std::shared_ptr<const FontMap> first = maps.forFamily(UrwSymbol);
    QCOMPARE(maps.forFamily(UrwSymbol), first);
    if (pipe)
        QVERIFY2(!pipe->released(), "the map's named pipe was opened as a file");
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), UrwSymbol);
    QCOMPARE(failed[0][1].toString(), UrwSymbol + suffix);
    QCOMPARE(failed[0][2].toString(), u"cannot be read: "_s + why);
    QCOMPARE(first->meaning(0x61).source, Source::GlyphNames);
    QCOMPARE(first->meaning(0x61).text, chars({0x03B1}));

    pipe.reset();
    QVERIFY(QFile::remove(path));
    const std::shared_ptr<const FontMap> second = maps.forFamily(UrwSymbol);
    QVERIFY(second != first);
    QCOMPARE(second->mapError(), QString());
    QCOMPARE(second->editsError(), QString());
    QCOMPARE(failed.size(), 1);
}

void TestFontMap::mapsFolderFollowsXdgDataHome_data()
{
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QString>("expected"); // below HOME

    QTest::newRow("XDG_DATA_HOME is taken") << QByteArray("/data") << u"/data/orvalis/maps"_s;
    QTest::newRow("without it, ~/.local/share")
        << QByteArray() << u"HOME/.local/share/orvalis/maps"_s;
}

void TestFontMap::mapsFolderFollowsXdgDataHome()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, expected);

    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    if (dataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit() + dataHome);
    const QString folder = FontMaps::defaultMapsFolder();
    qputenv("HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldData);
    QCOMPARE(folder, home.path() + expected.replace(u"HOME"_s, QString()));
}

void TestFontMap::glyphListRules_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Naming>("naming");
    QTest::addColumn<bool>("greekFont");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("known");

    const auto row = [](const char* name, const char* glyph, Naming naming, const QString& expected,
                        bool known = true, bool greekFont = false) {
        QTest::newRow(name) << QByteArray(glyph) << naming << greekFont << expected << known;
    };
    const auto greekRow = [&row](const char* name, const char* glyph, const QString& expected) {
        row(name, glyph, Naming::Adobe, expected, true, true);
    };
    const auto texRow = [&row](const char* name, const char* glyph, const QString& expected,
                               bool known = true) {
        row(name, glyph, Naming::TeX, expected, known);
    };
    row("a list name", "alpha", Naming::Adobe, chars({0x03B1}));
    row("names are case-sensitive", "Alpha", Naming::Adobe, chars({0x0391}));
    row("a list name for a sequence", "dalethatafpatah", Naming::Adobe, chars({0x05D3, 0x05B2}));
    row("a suffix is dropped", "alpha.sc", Naming::Adobe, chars({0x03B1}));
    row("a ligature joins its parts", "f_f_i", Naming::Adobe, u"ffi"_s);
    row("uni with one character", "uni03B1", Naming::Adobe, chars({0x03B1}));
    row("uni with two characters", "uni03B103C9", Naming::Adobe, chars({0x03B1, 0x03C9}));
    row("uni takes upper-case digits only", "uni03b1", Naming::Adobe, QString(), false);
    row("uni refuses a surrogate", "uniD800", Naming::Adobe, QString(), false);
    row("uni needs groups of four", "uni03B", Naming::Adobe, QString(), false);
    row("u with five digits", "u1D6FC", Naming::Adobe, chars({0x1D6FC}));
    row("u beyond Unicode", "u110000", Naming::Adobe, QString(), false);
    row("u with three digits", "u3B1", Naming::Adobe, QString(), false);
    row("a ligature with an unknown part is unknown", "alpha_nonsense", Naming::Adobe, QString(),
        false);
    row("a name that is only a suffix", ".notdef", Naming::Adobe, QString(), false);
    row("a dingbat name in a dingbat font", "a60", Naming::ZapfDingbats, chars({0x2741}));
    row("a dingbat name elsewhere is no name", "a60", Naming::Adobe, QString(), false);
    row("list names still count in a dingbat font", "space", Naming::ZapfDingbats, u" "_s);
    row("Delta outside a Greek font is the increment", "Delta", Naming::Adobe, chars({0x2206}));
    row("Omega outside a Greek font is the ohm sign", "Omega", Naming::Adobe, chars({0x2126}));
    row("mu outside a Greek font is the micro sign", "mu", Naming::Adobe, chars({0x00B5}));
    greekRow("Delta in a Greek font is the letter", "Delta", chars({0x0394}));
    greekRow("Omega in a Greek font is the letter", "Omega", chars({0x03A9}));
    greekRow("mu in a Greek font is the letter", "mu", chars({0x03BC}));
    greekRow("a two-way name keeps its rule for suffixes", "Delta.alt", chars({0x0394}));
    greekRow("increment names only the sign", "increment", chars({0x2206}));
    greekRow("Ohm names only the sign", "Ohm", chars({0x2126}));
    greekRow("mu1 names only the sign", "mu1", chars({0x00B5}));
    greekRow("other names read as ever in a Greek font", "alpha", chars({0x03B1}));
    row("a serif mark is the mark, not private use", "registerserif", Naming::Adobe,
        chars({0x00AE}));
    row("a sans-serif mark is the mark", "trademarksans", Naming::Adobe, chars({0x2122}));
    row("a bracket piece is Unicode's piece", "parenlefttp", Naming::Adobe, chars({0x239B}));
    row("a piece keeps its rule for suffixes", "bracerightbt.alt", Naming::Adobe, chars({0x23AD}));
    row("the arrow extender is Unicode's line extension", "arrowvertex", Naming::Adobe,
        chars({0x23D0}));
    row("the radical extender stays private use", "radicalex", Naming::Adobe, chars({0xF8E5}));
    row("the pieces read so in a TeX font too", "integralex", Naming::TeX, chars({0x23AE}));
    row("epsilon1 outside a TeX font is in no list", "epsilon1", Naming::Adobe, QString(), false);
    row("phi outside a TeX font is the open phi", "phi", Naming::Adobe, chars({0x03C6}));
    row("phi1 outside a TeX font is the stroked phi", "phi1", Naming::Adobe, chars({0x03D5}));
    row("TeX's names are not read in a dingbat font", "lscript", Naming::ZapfDingbats, QString(),
        false);
    texRow("phi in a TeX font is the stroked phi", "phi", chars({0x03D5}));
    texRow("phi1 in a TeX font is the open phi", "phi1", chars({0x03C6}));
    texRow("epsilon1 in a TeX font is the lunate epsilon", "epsilon1", chars({0x03F5}));
    texRow("epsilon in a TeX font is Adobe's", "epsilon", chars({0x03B5}));
    texRow("a TeX name keeps its rule for suffixes", "lscript.alt", chars({0x2113}));
    texRow("TeX's names join in ligatures", "lessmuch_greatermuch", chars({0x226A, 0x226B}));
    texRow("a TeX name for a sequence", "Germandbls", u"SS"_s);
    texRow("TeX's placeholders are in no list", "emptyslot", QString(), false);
    texRow("Adobe's names count in a TeX font", "alpha", chars({0x03B1}));
    texRow("uni names count in a TeX font", "uni2113", chars({0x2113}));
}

void TestFontMap::glyphListRules()
{
    QFETCH(QByteArray, name);
    QFETCH(Naming, naming);
    QFETCH(bool, greekFont);
    QFETCH(QString, expected);
    QFETCH(bool, known);

    const std::optional<std::u32string> points =
        AdobeGlyphList::toCodePoints(name.toStdString(), naming, greekFont);
    QCOMPARE(points.has_value(), known);
    if (points)
        QCOMPARE(QString::fromUcs4(points->data(), qsizetype(points->size())), expected);
}

void TestFontMap::greekFontsByTheirNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("greek");

    QTest::newRow("a symbol font's Greek letters among signs")
        << QStringList{u"alpha"_s, u"beta"_s,   u"Gamma"_s, u"theta1"_s,   u"phi1"_s,  u"omega"_s,
                       u"Delta"_s, u"florin"_s, u"aleph"_s, u"Ifraktur"_s, u"heart"_s, u"zero"_s}
        << true;
    QTest::newRow("a Latin font with Delta, Omega and mu among its letters")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"alpha"_s, u"Delta"_s, u"Omega"_s, u"mu"_s}
        << false;
    QTest::newRow("the two-way names alone do not make a font Greek")
        << QStringList{u"Delta"_s, u"Omega"_s, u"mu"_s, u"zero"_s} << false;
    QTest::newRow("half Greek is not most") << QStringList{u"alpha"_s, u"b"_s} << false;
    QTest::newRow("suffixes and uni names count")
        << QStringList{u"alpha.sc"_s, u"uni03B2"_s, u"a"_s} << true;
    QTest::newRow("no letters") << QStringList{u"zero"_s, u"space"_s, u"heart"_s} << false;
}

void TestFontMap::greekFontsByTheirNames()
{
    QFETCH(QStringList, names);
    QFETCH(bool, greek);

    std::vector<std::string> glyphNames;
    for (const QString& name : names)
        glyphNames.push_back(name.toStdString());
    QCOMPARE(AdobeGlyphList::isMostlyGreek(glyphNames), greek);
}

void TestFontMap::namingByTheNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Naming>("naming");

    QTest::newRow("TeX's own names make a TeX font")
        << QStringList{u"alpha"_s, u"epsilon1"_s, u"phi"_s, u"phi1"_s, u"lscript"_s, u"star"_s}
        << Naming::TeX;
    QTest::newRow("three of TeX's own are enough")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"prime"_s, u"owner"_s, u"coproduct"_s}
        << Naming::TeX;
    QTest::newRow("two are not: a stray pi1 and prime")
        << QStringList{u"phi"_s, u"phi1"_s, u"pi1"_s, u"prime"_s, u"alpha"_s} << Naming::Adobe;
    QTest::newRow("a name counts once, whatever its suffixes")
        << QStringList{u"lscript"_s, u"lscript.alt"_s, u"lscript.sc"_s, u"star"_s} << Naming::Adobe;
    QTest::newRow("names both lists know are no sign of TeX")
        << QStringList{u"phi1"_s, u"theta1"_s, u"sigma1"_s, u"heart"_s, u"diamond"_s, u"Delta"_s}
        << Naming::Adobe;
    QTest::newRow("mostly a1...a206 is Zapf Dingbats")
        << QStringList{u"a1"_s,    u"a2"_s,      u"a3"_s,   u"a4"_s,
                       u"space"_s, u"lscript"_s, u"star"_s, u"owner"_s}
        << Naming::ZapfDingbats;
    QTest::newRow("no names") << QStringList{} << Naming::Adobe;
}

void TestFontMap::namingByTheNames()
{
    QFETCH(QStringList, names);
    QFETCH(Naming, naming);

    std::vector<std::string> glyphNames;
    for (const QString& name : names)
        glyphNames.push_back(name.toStdString());
    QCOMPARE(AdobeGlyphList::namingOf(glyphNames), naming);
}

// Every name of fontTools' lists reads as fontTools reads it, which also
// proves that the generated tables are whole and sorted for the search.
void TestFontMap::glyphListIsWhole()
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s, u"import fontTools.agl as a\n"
                           u"for k, v in a.LEGACY_AGL2UV.items():\n"
                           u"    print('A', k, ' '.join('%X' % u for u in v))\n"
                           u"for i, c in enumerate(a._AGL_ZAPF_DINGBATS):\n"
                           u"    if c != ' ': print('Z', 'a%d' % i, '%X' % ord(c))\n"_s});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    int adobe = 0;
    int dingbats = 0;
    int pieces = 0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        QVERIFY(fields.size() >= 3);
        std::u32string expected;
        for (qsizetype i = 2; i < fields.size(); ++i)
            expected += char32_t(fields[i].toUInt(nullptr, 16));
        const bool zapf = fields[0] == "Z";
        (zapf ? dingbats : adobe) += 1;
        const std::optional<std::u32string> points = AdobeGlyphList::toCodePoints(
            fields[1].toStdString(), zapf ? Naming::ZapfDingbats : Naming::Adobe);
        // The symbol font's pieces and marks alone read otherwise: as one
        // character of Unicode's own where the list has one of private use.
        if (!zapf && expected.size() == 1 && AdobeGlyphList::isPrivateUse(expected[0]) &&
            points != expected) {
            QVERIFY2(points && points->size() == 1 && !AdobeGlyphList::isPrivateUse((*points)[0]),
                     fields[1].constData());
            ++pieces;
            continue;
        }
        QCOMPARE(points, expected);
    }
    QCOMPARE(size_t(adobe), AdobeGlyphList::adobeNameCount());
    QCOMPARE(size_t(dingbats), AdobeGlyphList::dingbatNameCount());
    QCOMPARE(adobe, 4281);
    QCOMPARE(pieces, 28);
}

// Every line of our TeX table reads as it says in a TeX font, which proves
// that the generated table is whole and sorted for the search.
void TestFontMap::texGlyphListIsWhole()
{
    QFile table(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../meaning/texglyphnames.txt"));
    QVERIFY2(table.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(table.fileName()));
    int names = 0;
    while (!table.atEnd()) {
        const QByteArray line = table.readLine().split('#').front().simplified();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        std::u32string expected;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            QVERIFY(fields[i].startsWith("U+"));
            expected += char32_t(fields[i].mid(2).toUInt(nullptr, 16));
        }
        ++names;
        QCOMPARE(AdobeGlyphList::toCodePoints(fields[0].toStdString(), Naming::TeX), expected);
    }
    QCOMPARE(size_t(names), AdobeGlyphList::texNameCount());
    QCOMPARE(names, 279);
}

void TestFontMap::unicodeNames_data()
{
    QTest::addColumn<uint>("point");
    QTest::addColumn<QString>("name");

    QTest::newRow("alpha") << 0x03B1u << u"GREEK SMALL LETTER ALPHA"_s;
    QTest::newRow("final sigma") << 0x03C2u << u"GREEK SMALL LETTER FINAL SIGMA"_s;
    QTest::newRow("a combining mark") << 0x0301u << u"COMBINING ACUTE ACCENT"_s;
    QTest::newRow("beyond the BMP") << 0x1D6FCu << u"MATHEMATICAL ITALIC SMALL ALPHA"_s;
    QTest::newRow("a control has ICU's label") << 0x0007u << u"<control-0007>"_s;
    QTest::newRow("private use has ICU's label") << 0xE000u << u"<private use area-E000>"_s;
}

void TestFontMap::unicodeNames()
{
    QFETCH(uint, point);
    QFETCH(QString, name);
    QCOMPARE(UnicodeNames::name(char32_t(point)), name);
}

void TestFontMap::toolTips_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map"); // fixture installed as <family>.map
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("alpha from the font's names")
        << UrwSymbol << QString() << 0x61
        << QStringList{u"97 (0x61)"_s, chars({0x03B1}), u"U+03B1 GREEK SMALL LETTER ALPHA"_s,
                       u"from the font's glyph names (alpha)"_s};
    QTest::newRow("alpha from the user's map")
        << UrwSymbol << u"plain.map"_s << 0x61
        << QStringList{u"97 (0x61)"_s, chars({0x03B1}), u"U+03B1 GREEK SMALL LETTER ALPHA"_s,
                       u"from your map Standard Symbols PS.map"_s};
    QTest::newRow("two code points and a final form")
        << liberation << u"context.map"_s << 0x73
        << QStringList{u"115 (0x73)"_s, chars({0x03C3}), u"U+03C3 GREEK SMALL LETTER SIGMA"_s,
                       u"from your map Liberation Serif.map"_s,
                       u"at the end of a word, before a space, alone: "_s + chars({0x03C2}) +
                           u"  U+03C2 GREEK SMALL LETTER FINAL SIGMA"_s};
    QTest::newRow("a combining meaning sits on a dotted circle")
        << greek << QString() << 0x60
        << QStringList{u"96 (0x60)"_s, chars({0x25CC, 0x0301}), u"U+0301 COMBINING ACUTE ACCENT"_s,
                       u"from the font's glyph names (uni0301)"_s,
                       u"the glyph has no width of its own"_s};
    QTest::newRow("a blank glyph says so")
        << liberation << QString() << 0xA0
        << QStringList{u"160 (0xA0)"_s, chars({0x00A0}), u"U+00A0 NO-BREAK SPACE"_s,
                       u"presumed from the font's Latin names"_s, u"the glyph is blank"_s};
    QTest::newRow("unknown, with the reason")
        << greek << QString() << 0x63
        << QStringList{u"99 (0x63)"_s, u"unknown: the font has no glyph for this code"_s};
    QTest::newRow("the map's error on every code")
        << UrwDingbats << u"broken.map"_s << 0x61
        << QStringList{u"97 (0x61)"_s, chars({0x2741}),
                       u"U+2741 EIGHT PETALLED OUTLINED BLACK FLORETTE"_s,
                       u"from the font's glyph names (a60)"_s,
                       u"your map D050000L.map cannot be used: unexpected identifier: "
                       u"\"greek_small_letter_nonsense\" at line 7"_s};
}

void TestFontMap::toolTips()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(int, code);
    QFETCH(QStringList, lines);

    QTemporaryDir maps;
    if (!map.isEmpty())
        QVERIFY(install(maps.path(), family, map, u".map"_s));
    const FontMap fontMap = FontMap::build(family, maps.path(), noEncodings());
    QCOMPARE(MeaningText::toolTip(fontMap, uchar(code)).split(u'\n'), lines);
    QCOMPARE(MeaningText::accessibleDescription(fontMap, uchar(code)).split(u'\n'), lines.mid(1));
}

void TestFontMap::accessibleNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");

    QTest::newRow("alpha") << UrwSymbol << QString() << 0x61 << u"GREEK SMALL LETTER ALPHA"_s;
    QTest::newRow("a sequence names each character")
        << liberation << u"context.map"_s << 0x62
        << u"GREEK SMALL LETTER BETA, COMBINING ACUTE ACCENT"_s;
    QTest::newRow("presumed Latin") << liberation << QString() << 0x61 << u"LATIN SMALL LETTER A"_s;
    QTest::newRow("deleted by the map") << liberation << u"context.map"_s << 0x7E << u"nothing"_s;
    QTest::newRow("unknown") << greek << QString() << 0x63 << u"unknown code 99"_s;
}

void TestFontMap::accessibleNames()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(int, code);
    QFETCH(QString, name);

    QTemporaryDir maps;
    if (!map.isEmpty())
        QVERIFY(install(maps.path(), family, map, u".map"_s));
    QCOMPARE(MeaningText::accessibleName(FontMap::build(family, maps.path(), noEncodings()),
                                         uchar(code)),
             name);
}

void TestFontMap::phraseMeanings_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QString>("meaning");

    const QString alpha = chars({0x3B1});
    const QString beta = chars({0x3B2});
    const QString gamma = chars({0x3B3});
    const QString delta = chars({0x3B4});
    const QString sigma = chars({0x3C3});
    QTest::newRow("left to right it reads as stored")
        << UrwSymbol << QString() << QByteArray("ab") << false << alpha + beta;
    QTest::newRow("left to right an accent stays where it was typed, on its letter")
        << greek << QString() << QByteArray("a`s") << false << chars({0x3AC}) + sigma;
    QTest::newRow("an unknown code is a replacement character")
        << greek << QString() << QByteArray("ac") << false
        << alpha + QChar(QChar::ReplacementCharacter);
    QTest::newRow("a tab stays a tab")
        << UrwSymbol << QString() << QByteArray("a\tb") << false << alpha + u'\t' + beta;
    // Greek letters read left to right, wherever the typing put them.
    QTest::newRow("right to left, Greek letters read in the order they show")
        << UrwSymbol << QString() << QByteArray("ba\ngd") << true
        << beta + alpha + u'\n' + gamma + delta;
    QTest::newRow("right to left, a Greek accent stays on its letter")
        << greek << QString() << QByteArray("sa`") << true << sigma + chars({0x3AC});
    QTest::newRow("an empty phrase says nothing")
        << greek << QString() << QByteArray() << true << QString();

    // The phrase as Copy as Unicode gives it. A right-to-left phrase is
    // stored as shown, its first code leftmost, and typed from the right:
    // keys a, space, 1, 2, space, b are stored "b 21 a".
    const QString hebrew = u"Orvalis Test Hebrew"_s;
    const QString map = u"hebrew.map"_s;
    QTest::newRow("right to left, digits read in the order they show")
        << hebrew << map << QByteArray("b 21 a") << true
        << chars({0x5D0, ' ', '2', '1', ' ', 0x5D1});
    QTest::newRow("right to left, a kaf that ends the phrase is final")
        << hebrew << map << QByteArray("kalk") << true << chars({0x5DB, 0x5DC, 0x5D0, 0x5DA});
    QTest::newRow("right to left, a kaf before a space is final")
        << hebrew << map << QByteArray("a k") << true << chars({0x5DA, ' ', 0x5D0});
    QTest::newRow("right to left, brackets read mirrored as they show")
        << hebrew << map << QByteArray("(ba)") << true << chars({'(', 0x5D0, 0x5D1, ')'});
    QTest::newRow("right to left it reads from the right")
        << hebrew << map << QByteArray("ba") << true << chars({0x5D0, 0x5D1});
    QTest::newRow("an accent with nothing before it stands alone")
        << hebrew << map << QByteArray("`a") << true << chars({0x5D0, 0x5B8});
    QTest::newRow("right to left, a point stays after its letter")
        << hebrew << map << QByteArray("ba`") << true << chars({0x5D0, 0x5B8, 0x5D1});
    QTest::newRow("right to left, each line on its own, the lines in order")
        << hebrew << map << QByteArray("ba\nkl") << true
        << chars({0x5D0, 0x5D1, '\n', 0x5DC, 0x5DA});
    QTest::newRow("left to right, a kaf that ends a word is final")
        << hebrew << map << QByteArray("klak") << false << chars({0x5DB, 0x5DC, 0x5D0, 0x5DA});
    QTest::newRow("left to right, digits and brackets as stored")
        << hebrew << map << QByteArray("(k 12)") << false
        << chars({'(', 0x5DA, ' ', '1', '2', ')'});
    QTest::newRow("right to left, an unknown code reads where Copy puts it")
        << hebrew << map << QByteArray("f1 a") << true << chars({0x5D0, ' ', 0xFFFD, '1'});
}

void TestFontMap::phraseMeanings()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(QByteArray, phrase);
    QFETCH(bool, rightToLeft);
    QFETCH(QString, meaning);

    QTemporaryDir maps;
    if (!map.isEmpty())
        QVERIFY(install(maps.path(), family, map, u".map"_s));
    const auto fontMap =
        std::make_shared<const FontMap>(FontMap::build(family, maps.path(), noEncodings()));
    QCOMPARE(MeaningText::phraseMeaning(fontMap, phrase, rightToLeft), meaning);
}

QTEST_GUILESS_MAIN(TestFontMap)
#include "tst_fontmap.moc"
