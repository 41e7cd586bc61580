// SPDX-License-Identifier: GPL-3.0-or-later
// The font map reads the glyphs the program draws: for every code of each
// font, the map's code page is the one FontPages gives the family, and the
// map's glyph is the glyph Qt draws for that page's character. Qt may draw a
// family from another of its files than the one fontconfig matches (the URW
// fonts come as .otf, .t1 and .pfb, with glyphs in other orders), so glyphs
// are compared by their outlines and advances, not by index.
#include "meaning/fontmap.h"
#include "platform/forms/fontpages.h"

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int PixelSize = 100;

// One design in two file formats agrees to a fraction of a pixel.
bool sameGlyph(const QRawFont& a, quint32 glyphA, const QRawFont& b, quint32 glyphB)
{
    const auto near = [](qreal x, qreal y) { return qAbs(x - y) < 0.5; };
    const QRectF boxA = a.pathForGlyph(glyphA).boundingRect();
    const QRectF boxB = b.pathForGlyph(glyphB).boundingRect();
    const qreal advanceA = a.advancesForGlyphIndexes(QList<quint32>{glyphA})[0].x();
    const qreal advanceB = b.advancesForGlyphIndexes(QList<quint32>{glyphB})[0].x();
    return near(boxA.left(), boxB.left()) && near(boxA.top(), boxB.top()) &&
           near(boxA.width(), boxB.width()) && near(boxA.height(), boxB.height()) &&
           near(advanceA, advanceB);
}

} // namespace

class TestFontMapDrawn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameGlyphAsDrawn_data();
    void sameGlyphAsDrawn();
};

void TestFontMapDrawn::sameGlyphAsDrawn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("symbol");

    QTest::newRow("Standard Symbols PS, its Unicode map on the codes")
        << u"Standard Symbols PS"_s << true;
    QTest::newRow("D050000L, its Unicode map on the codes") << u"D050000L"_s << true;
    QTest::newRow("Liberation Serif, Windows-1252") << u"Liberation Serif"_s << false;
    QTest::newRow("the Latin fixture, Windows-1252") << u"Orvalis Test"_s << false;
    QTest::newRow("the Latin names fixture, Windows-1252")
        << u"Orvalis Test Latin Names"_s << false;
    QTest::newRow("the (3,0) fixture") << u"Orvalis Test Symbol"_s << true;
    QTest::newRow("the named (3,0) fixture") << u"Orvalis Test Symbol Names"_s << true;
    QTest::newRow("Wingdings, (3,0)") << u"Wingdings"_s << true;
    QTest::newRow("Marlett, (3,0)") << u"Marlett"_s << true;
}

void TestFontMapDrawn::sameGlyphAsDrawn()
{
    QFETCH(QString, family);
    QFETCH(bool, symbol);

    const FontMap map = FontMap::build(family, {});
    QVERIFY(map.isFontFound());
    const CodePage page = FontPages::forFamily(family);
    QCOMPARE(page.isSymbol(), symbol);
    QVERIFY(CodePage(map.page()) == page);

    QFont font(family);
    font.setPixelSize(PixelSize);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.familyName().startsWith(family));
    const QRawFont mine(map.fontFile(), PixelSize);
    QVERIFY(mine.isValid());
    int drawn = 0;
    for (int code = CodePage::FirstPrintable; code < 256; ++code) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString(page.toChar(uchar(code))));
        QCOMPARE(glyphs.size(), 1);
        const quint32 ours = map.glyph(uchar(code)).index;
        const QString where =
            u"code 0x%1: map %2, drawn %3"_s.arg(code, 0, 16).arg(ours).arg(glyphs[0]);
        QVERIFY2((ours == 0) == (glyphs[0] == 0), qPrintable(where));
        QVERIFY2(ours == 0 || sameGlyph(mine, ours, raw, glyphs[0]), qPrintable(where));
        drawn += glyphs[0] != 0;
    }
    QVERIFY(drawn > 0);
}

QTEST_MAIN(TestFontMapDrawn)
#include "tst_fontmapdrawn.moc"
