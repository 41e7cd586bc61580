// SPDX-License-Identifier: GPL-3.0-or-later
// The rules about accents, by code point: which meanings are shown on a
// dotted circle (the tooltips and the map editor alike), which suit a glyph
// without advance, and what the map editor's check says of a code.
#include "meaning/accents.h"
#include "meaning/meaningtext.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Source = FontMap::Source;

Q_DECLARE_METATYPE(FontMap::Source)

namespace {

QString chars(std::initializer_list<char32_t> points)
{
    return QString::fromUcs4(points.begin(), qsizetype(points.size()));
}

const QString Circle = chars({0x25CC});

} // namespace

class TestAccents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void marks_data();
    void marks();
    void toolTipsShowMarksOnACircle_data();
    void toolTipsShowMarksOnACircle();
    void warnings_data();
    void warnings();
};

void TestAccents::marks_data()
{
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<bool>("startsWithMark");
    QTest::addColumn<bool>("nonSpacing");

    QTest::newRow("a non-spacing mark (Mn)") << chars({0x0301}) << true << true;
    QTest::newRow("a spacing combining mark (Mc)") << chars({0x0903}) << true << false;
    QTest::newRow("an enclosing mark (Me)") << chars({0x20DD}) << true << true;
    QTest::newRow("a supplementary-plane non-spacing mark") << chars({0x1D167}) << true << true;
    QTest::newRow("a supplementary-plane spacing mark") << chars({0x11000}) << true << false;
    QTest::newRow("a spacing letter") << chars({0x05D0}) << false << false;
    QTest::newRow("a spacing accent (Sk)") << chars({0x00B4}) << false << false;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("two marks") << chars({0x05B8, 0x0301}) << true << true;
    QTest::newRow("a mark beyond the plane after one within it")
        << chars({0x0301, 0x1D167}) << true << true;
    QTest::newRow("a letter with its point") << chars({0x05D1, 0x05BC}) << false << false;
    QTest::newRow("a mark before a letter") << chars({0x0301, 0x0061}) << true << false;
    QTest::newRow("a non-spacing and a spacing mark") << chars({0x0301, 0x0903}) << true << false;
}

void TestAccents::marks()
{
    QFETCH(QString, meaning);
    QFETCH(bool, startsWithMark);
    QFETCH(bool, nonSpacing);
    QCOMPARE(Accents::startsWithMark(meaning), startsWithMark);
    QCOMPARE(Accents::shown(meaning), startsWithMark ? Circle + meaning : meaning);
    QCOMPARE(Accents::isNonSpacing(meaning), nonSpacing);
}

void TestAccents::toolTipsShowMarksOnACircle_data()
{
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a non-spacing mark") << chars({0x0301}) << chars({0x25CC, 0x0301});
    QTest::newRow("a spacing combining mark") << chars({0x0903}) << chars({0x25CC, 0x0903});
    QTest::newRow("an enclosing mark") << chars({0x20DD}) << chars({0x25CC, 0x20DD});
    QTest::newRow("a supplementary-plane mark") << chars({0x1D167}) << chars({0x25CC, 0x1D167});
    QTest::newRow("a spacing letter") << chars({0x05D0}) << chars({0x05D0});
    QTest::newRow("empty") << QString() << u"no text"_s;
}

// The line under the code in a tooltip shows the meaning as the rule says.
void TestAccents::toolTipsShowMarksOnACircle()
{
    QFETCH(QString, meaning);
    QFETCH(QString, shown);
    std::array<FontMap::Meaning, 256> meanings{};
    meanings['a'] = {meaning, Source::Edits, u"Made Up.edits.map"_s, {}};
    const FontMap map = FontMap::fromMeanings(u"Made Up"_s, meanings, {});
    const QStringList lines = MeaningText::toolTip(map, 'a').split(u'\n');
    QVERIFY(lines.size() > 1);
    QCOMPARE(lines.at(1), shown);
}

void TestAccents::warnings_data()
{
    QTest::addColumn<unsigned>("glyph"); // 0: the font has none
    QTest::addColumn<bool>("zeroWidth");
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("warning");

    const QString none = u"accent, but no combining mark"_s;
    QTest::newRow("an accent meaning a non-spacing mark")
        << 5u << true << Source::GlyphNames << chars({0x0301}) << QString();
    QTest::newRow("an accent meaning an enclosing mark")
        << 5u << true << Source::Edits << chars({0x20DD}) << QString();
    QTest::newRow("an accent meaning two marks")
        << 5u << true << Source::UserMap << chars({0x05B8, 0x0301}) << QString();
    QTest::newRow("an accent meaning a supplementary-plane mark")
        << 5u << true << Source::Edits << chars({0x1D167}) << QString();
    QTest::newRow("an accent meaning a spacing combining mark")
        << 5u << true << Source::Edits << chars({0x0903}) << none;
    QTest::newRow("an accent meaning a spacing letter")
        << 5u << true << Source::PresumedLatin << u"="_s << none;
    QTest::newRow("an accent meaning a letter and its point")
        << 5u << true << Source::UserMap << chars({0x05D1, 0x05BC}) << none;
    QTest::newRow("an accent meaning nothing")
        << 5u << true << Source::UserMap << QString() << none;
    QTest::newRow("an accent without a meaning")
        << 5u << true << Source::Unknown << QString() << u"accent without a meaning"_s;
    QTest::newRow("a glyph with advance meaning a letter")
        << 5u << false << Source::Edits << chars({0x05D0}) << QString();
    QTest::newRow("a glyph with advance without a meaning")
        << 5u << false << Source::Unknown << QString() << QString();
    QTest::newRow("no glyph, said to have no advance")
        << 0u << true << Source::Unknown << QString() << QString();
}

// Both forms of the check, on the glyph and meaning and on a map's code.
void TestAccents::warnings()
{
    QFETCH(unsigned, glyph);
    QFETCH(bool, zeroWidth);
    QFETCH(Source, source);
    QFETCH(QString, meaning);
    QFETCH(QString, warning);

    FontFace::Glyph face;
    face.index = glyph;
    face.zeroWidth = zeroWidth;
    const FontMap::Meaning said{meaning, source, QString(), {}};
    QCOMPARE(Accents::warning(face, said), warning);

    std::array<FontMap::Meaning, 256> meanings{};
    std::array<FontFace::Glyph, 256> glyphs{};
    meanings[0x60] = said;
    glyphs[0x60] = face;
    const FontMap map = FontMap::fromMeanings(u"Made Up"_s, meanings, glyphs);
    QCOMPARE(Accents::warning(map, 0x60), warning);
    // The codes around it have no glyph, and so nothing to check.
    QCOMPARE(Accents::warning(map, 0x61), QString());
}

QTEST_MAIN(TestAccents)
#include "tst_accents.moc"
