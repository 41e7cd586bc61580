// SPDX-License-Identifier: GPL-3.0-or-later
// The family offered for Unicode text: installed, covering every meaning of
// the map outside private use, a common text family first. The fonts are the
// test configuration's (the system's and the fixtures); where a row depends on
// what is installed, fontconfig is asked what covers the text, the same
// question put another way (fc-list ':charset=...').
#include "meaning/fontmaps.h"
#include "meaning/unicodefonts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList Preferred = {u"DejaVu Sans"_s, u"Liberation Sans"_s, u"Liberation Serif"_s,
                               u"Noto Sans"_s};

FontMap mapOf(const QString& family, const QList<QString>& texts,
              const QList<MapProbe::OtherForm>& forms = {})
{
    std::array<FontMap::Meaning, 256> meanings{};
    std::array<FontFace::Glyph, 256> glyphs{};
    for (int i = 0; i < texts.size(); ++i) {
        meanings[0x41 + i].text = texts[i];
        meanings[0x41 + i].source = FontMap::Source::GlyphNames;
    }
    meanings[0x61].otherForms = forms;
    return FontMap::fromMeanings(family, meanings, glyphs);
}

// The families with a face that has every character of the text, as
// fc-list sees them.
QStringList familiesWith(const QString& text)
{
    FcCharSet* set = FcCharSetCreate();
    for (char32_t c : text.toUcs4())
        FcCharSetAddChar(set, c);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    QStringList families;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n)
            families.append(QString::fromUtf8(reinterpret_cast<const char*>(family)));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(set);
    families.removeDuplicates();
    return families;
}

} // namespace

class TestUnicodeFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void preferredFamilies_data();
    void preferredFamilies();
    void anyFamilyWhereNoCommonOneCovers_data();
    void anyFamilyWhereNoCommonOneCovers();
    void fixtureMaps_data();
    void fixtureMaps();
    void onlyOtherFamiliesAreOffered();
};

void TestUnicodeFonts::initTestCase()
{
    QVERIFY(FcInit());
    // The rows below expect the Debian fonts the build installs
    // (scripts/deps.sh).
    QVERIFY(familiesWith(u"A"_s).contains(u"DejaVu Sans"_s));
}

void TestUnicodeFonts::preferredFamilies_data()
{
    QTest::addColumn<QList<QString>>("texts");
    QTest::addColumn<QString>("family");
    const QList<QString> greek{u"\u03B1"_s, u"\u03B2"_s, u"\u03C9"_s, u"\u03C2"_s};
    QTest::newRow("Greek letters: the first common family") << greek << u"DejaVu Sans"_s;
    QTest::newRow("private use is not asked for")
        << (greek + QList<QString>{u"\uF041"_s, u"\U000F0001"_s}) << u"DejaVu Sans"_s;
    QTest::newRow("controls are not asked for")
        << (greek + QList<QString>{u"\t"_s, u"\n"_s, u"\u0085"_s}) << u"DejaVu Sans"_s;
    QTest::newRow("no meanings at all") << QList<QString>{} << u"DejaVu Sans"_s;
    // U+0378 is no character: no font has it.
    QTest::newRow("what no font covers: the fallback")
        << (greek + QList<QString>{u"\u0378"_s}) << u"DejaVu Sans"_s;
    // Liberation Sans has Cyrillic and Hebrew, not Armenian...; DejaVu Sans
    // has them all, so it is what the preferred order gives for these.
    QTest::newRow("several code points in one meaning")
        << QList<QString>{u"\u05E9\u05BC"_s, u"\u0436"_s} << u"DejaVu Sans"_s;
}

void TestUnicodeFonts::preferredFamilies()
{
    QFETCH(QList<QString>, texts);
    QFETCH(QString, family);
    QCOMPARE(UnicodeFonts::covering(mapOf(u"Legacy"_s, texts)), family);
}

void TestUnicodeFonts::anyFamilyWhereNoCommonOneCovers_data()
{
    QTest::addColumn<QList<QString>>("texts");
    QTest::addColumn<QList<MapProbe::OtherForm>>("forms");
    QTest::newRow("CJK meanings") << QList<QString>{u"\u4E00"_s, u"\u4E8C"_s}
                                  << QList<MapProbe::OtherForm>{};
    QTest::newRow("a CJK other form")
        << QList<QString>{u"\u4E00"_s}
        << QList<MapProbe::OtherForm>{{u"at the end of a word"_s, u"\u4E8C"_s}};
}

// Only CJK families have these, so the common families are
// passed over for it.
void TestUnicodeFonts::anyFamilyWhereNoCommonOneCovers()
{
    QFETCH(QList<QString>, texts);
    QFETCH(QList<MapProbe::OtherForm>, forms);
    const QStringList covering = familiesWith(u"\u4E00\u4E8C"_s);
    if (covering.isEmpty())
        QSKIP("no installed family has U+4E00 and U+4E8C");
    for (const QString& common : Preferred)
        QVERIFY(!covering.contains(common));
    const QString family = UnicodeFonts::covering(mapOf(u"Legacy"_s, texts, forms));
    QVERIFY2(covering.contains(family), qPrintable(family));
}

void TestUnicodeFonts::fixtureMaps_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("text");
    QTest::newRow("Standard Symbols PS by its glyph names")
        << u"Standard Symbols PS"_s << QString() << u"\u03B8\u03C9\u03B5\u03C1\u03C4"_s;
    QTest::newRow("the Hebrew fixture through its map, points and final forms")
        << u"Orvalis Test Hebrew"_s << u"hebrew.map"_s << u"\u05D0\u05DB\u05DA\u05B8\u05BC"_s;
    QTest::newRow("the Latin-names fixture through the Greek map")
        << u"Orvalis Test Latin Names"_s << u"greek.map"_s << u"\u03B1\u03C3\u03C2"_s;
}

// The family offered has every meaning of the real maps outside private
// use, and the meanings looked for are really among them.
void TestUnicodeFonts::fixtureMaps()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(QString, text);
    QTemporaryDir maps;
    if (!map.isEmpty())
        QVERIFY(QFile::copy(QStringLiteral(ORVALIS_MAP_FIXTURES) + u'/' + map,
                            maps.filePath(family + u".map"_s)));
    const FontMap fontMap = FontMap::build(family, maps.path());
    QVERIFY(fontMap.isFontFound());
    QVERIFY2(fontMap.mapError().isEmpty(), qPrintable(fontMap.mapError()));
    QString all;
    for (int code = 0; code < 256; ++code) {
        const FontMap::Meaning& meaning = fontMap.meaning(uchar(code));
        for (char32_t c : meaning.text.toUcs4()) {
            if (c >= 0x20 && !(c >= 0xE000 && c <= 0xF8FF))
                all.append(QString::fromUcs4(&c, 1));
        }
        for (const MapProbe::OtherForm& form : meaning.otherForms)
            all.append(form.text);
    }
    for (QChar c : text)
        QVERIFY2(all.contains(c), qPrintable(u"U+%1"_s.arg(c.unicode(), 4, 16, QChar(u'0'))));
    // Standard Symbols PS has math and drawing characters beyond any text
    // family here (only itself has them all); then the fallback is offered.
    QStringList covering = familiesWith(all);
    covering.removeAll(family);
    const QString offered = UnicodeFonts::covering(fontMap);
    if (covering.isEmpty())
        QCOMPARE(offered, u"DejaVu Sans"_s);
    else
        QVERIFY2(covering.contains(offered),
                 qPrintable(offered + u" not in "_s + covering.join(u", "_s)));
    QCOMPARE(offered, u"DejaVu Sans"_s);
}

// The legacy font may well have glyphs on every code it maps (its Latin
// ones); it is never offered for the text that leaves it.
void TestUnicodeFonts::onlyOtherFamiliesAreOffered()
{
    const QList<QString> latin{u"a"_s, u"b"_s, u"\u00E9"_s};
    QVERIFY(familiesWith(u"ab\u00E9"_s).contains(u"Orvalis Test"_s));
    QVERIFY(familiesWith(u"ab\u00E9"_s).contains(u"DejaVu Sans"_s));
    QCOMPARE(UnicodeFonts::covering(mapOf(u"DejaVu Sans"_s, latin)), u"Liberation Sans"_s);
    QCOMPARE(UnicodeFonts::covering(mapOf(u"Orvalis Test"_s, latin)), u"DejaVu Sans"_s);
}

QTEST_GUILESS_MAIN(TestUnicodeFonts)
#include "tst_unicodefonts.moc"
