// SPDX-License-Identifier: GPL-3.0-or-later
// The map editor's table as data, on a made-up map (no font, no window):
// what each cell shows and says to a screen reader, which cell can be
// edited, which codes each filter finds, and what a new map repaints.
#include "MapEditor/mapmodel.h"
#include "meaning/fontmap.h"
#include "meaning/meaningtext.h"

#include <QBrush>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Source = FontMap::Source;

namespace {

QString chars(std::initializer_list<char32_t> points)
{
    return QString::fromUcs4(points.begin(), qsizetype(points.size()));
}

// A few codes of each kind; every other code has no glyph and no meaning.
std::shared_ptr<const FontMap> madeUpMap()
{
    std::array<FontMap::Meaning, 256> meanings{};
    std::array<FontFace::Glyph, 256> glyphs{};
    const auto add = [&](uchar code, Source source, const QString& text, const QString& detail,
                         bool zeroWidth) {
        meanings[code] = {text, source, detail, {}};
        glyphs[code] = {code, {}, false, zeroWidth};
    };
    add('a', Source::Edits, chars({0x05D0}), u"Made Up.edits.map"_s, false);
    add(0x60, Source::GlyphNames, chars({0x0301}), u"uni0301"_s, true);
    add('=', Source::PresumedLatin, u"="_s, u"equal"_s, true);
    add('d', Source::UserMap, chars({0x0903}), u"Made Up.map"_s, false);
    add('e', Source::UserMap, QString(), u"Made Up.map"_s, false);
    add('f', Source::Unknown, QString(), u"the map does not give it alone"_s, true);
    add('g', Source::Edits, chars({0x1D167}), u"Made Up.edits.map"_s, true);
    return std::make_shared<const FontMap>(FontMap::fromMeanings(u"Made Up"_s, meanings, glyphs));
}

} // namespace

class TestMapModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cells_data();
    void cells();
    void everyCellTellsItsCodesMeaning();
    void aTableOfTheCodes();
    void filterShowsTheCodesAskedFor_data();
    void filterShowsTheCodesAskedFor();
    void findFindsTheCodesAskedFor_data();
    void findFindsTheCodesAskedFor();
    void aNewMapOrPageRepaintsOnlyWhenItDiffers();
};

void TestMapModel::cells_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");

    const int display = Qt::DisplayRole;
    const int accessible = Qt::AccessibleTextRole;
    const int points = MapModel::CodePointsRole;
    const QString toCheck = u"accent, but no combining mark"_s;
    const QString why = u": the glyph has no advance, so its meaning should be a combining mark"_s;

    QTest::newRow("the code in decimal and hex")
        << int('a') << int(MapModel::CodeColumn) << display << QVariant(u" 97  0x61"_s);
    QTest::newRow("code 0") << 0 << int(MapModel::CodeColumn) << display
                            << QVariant(u"  0  0x00"_s);
    QTest::newRow("the last code")
        << 255 << int(MapModel::CodeColumn) << display << QVariant(u"255  0xFF"_s);
    QTest::newRow("the code said")
        << int('a') << int(MapModel::CodeColumn) << accessible << QVariant(u"Code 97"_s);
    QTest::newRow("the glyph's character on the page")
        << 0x80 << int(MapModel::GlyphColumn) << display << QVariant(u"\u20ac"_s);
    QTest::newRow("code 0 has no glyph to show")
        << 0 << int(MapModel::GlyphColumn) << display << QVariant(QString());
    QTest::newRow("the glyph said by its meaning")
        << int('a') << int(MapModel::GlyphColumn) << accessible
        << QVariant(u"Glyph of code 97: HEBREW LETTER ALEF"_s);
    QTest::newRow("the meaning and its code points")
        << int('a') << int(MapModel::MeaningColumn) << display
        << QVariant(chars({0x05D0}) + u"   U+05D0"_s);
    QTest::newRow("a non-spacing mark on a dotted circle")
        << 0x60 << int(MapModel::MeaningColumn) << display
        << QVariant(chars({0x25CC, 0x0301}) + u"   U+0301"_s);
    QTest::newRow("a spacing combining mark on a dotted circle")
        << int('d') << int(MapModel::MeaningColumn) << display
        << QVariant(chars({0x25CC, 0x0903}) + u"   U+0903"_s);
    QTest::newRow("a supplementary-plane mark on a dotted circle")
        << int('g') << int(MapModel::MeaningColumn) << display
        << QVariant(chars({0x25CC, 0x1D167}) + u"   U+1D167"_s);
    QTest::newRow("a meaning of nothing")
        << int('e') << int(MapModel::MeaningColumn) << display << QVariant(u"(no text)   "_s);
    QTest::newRow("no meaning shows nothing")
        << int('c') << int(MapModel::MeaningColumn) << display << QVariant(QString());
    QTest::newRow("the meaning said") << int('a') << int(MapModel::MeaningColumn) << accessible
                                      << QVariant(u"Meaning: HEBREW LETTER ALEF"_s);
    QTest::newRow("no meaning said")
        << int('c') << int(MapModel::MeaningColumn) << accessible << QVariant(u"No meaning"_s);
    QTest::newRow("the editor starts from the code points")
        << int('g') << int(MapModel::MeaningColumn) << points << QVariant(u"U+1D167"_s);
    QTest::newRow("the editor starts empty without a meaning")
        << int('c') << int(MapModel::MeaningColumn) << points << QVariant(QString());
    QTest::newRow("only the meaning has code points for an editor")
        << int('a') << int(MapModel::SourceColumn) << points << QVariant();
    QTest::newRow("your own entry") << int('a') << int(MapModel::SourceColumn) << display
                                    << QVariant(u"your own entry (Made Up.edits.map)"_s);
    QTest::newRow("presumed") << int('=') << int(MapModel::SourceColumn) << display
                              << QVariant(u"presumed from the font's Latin names"_s);
    QTest::newRow("unknown, with the reason")
        << int('f') << int(MapModel::SourceColumn) << display
        << QVariant(u"unknown: the map does not give it alone"_s);
    QTest::newRow("an accent meaning a mark")
        << 0x60 << int(MapModel::CheckColumn) << display << QVariant(QString());
    QTest::newRow("an accent meaning a letter")
        << int('=') << int(MapModel::CheckColumn) << display << QVariant(toCheck);
    QTest::newRow("an accent without a meaning")
        << int('f') << int(MapModel::CheckColumn) << display
        << QVariant(u"accent without a meaning"_s);
    QTest::newRow("the check said with its reason")
        << int('=') << int(MapModel::CheckColumn) << accessible << QVariant(toCheck + why);
    QTest::newRow("nothing to check said")
        << int('a') << int(MapModel::CheckColumn) << accessible << QVariant(u"Nothing to check"_s);
    QTest::newRow("the check in its own colour")
        << int('a') << int(MapModel::CheckColumn) << int(Qt::ForegroundRole)
        << QVariant(QBrush(QColor(0xA0, 0x50, 0x00)));
    QTest::newRow("the other columns in the table's colour")
        << int('a') << int(MapModel::SourceColumn) << int(Qt::ForegroundRole) << QVariant();
    QTest::newRow("only the glyph has a description")
        << int('a') << int(MapModel::MeaningColumn) << int(Qt::AccessibleDescriptionRole)
        << QVariant();
}

void TestMapModel::cells()
{
    QFETCH(int, code);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    MapModel model;
    model.setMap(madeUpMap());
    QCOMPARE(model.index(code, column).data(role), value);
}

// The tooltip on every cell of a row, and the glyph's description, are the
// meaning's words, as the keys and the code window say them.
void TestMapModel::everyCellTellsItsCodesMeaning()
{
    MapModel model;
    for (int column = 0; column < MapModel::ColumnCount; ++column)
        QVERIFY(!model.index('a', column).data(Qt::ToolTipRole).isValid());
    const std::shared_ptr<const FontMap> map = madeUpMap();
    model.setMap(map);
    for (const int code : {0x60, int('a'), int('c'), int('='), int('g')}) {
        const QString toolTip = MeaningText::toolTip(*map, uchar(code));
        QVERIFY(toolTip.contains(MeaningText::sourceText(*map, uchar(code))));
        for (int column = 0; column < MapModel::ColumnCount; ++column)
            QCOMPARE(model.index(code, column).data(Qt::ToolTipRole).toString(), toolTip);
        QCOMPARE(
            model.index(code, MapModel::GlyphColumn).data(Qt::AccessibleDescriptionRole).toString(),
            MeaningText::accessibleDescription(*map, uchar(code)));
    }
}

void TestMapModel::aTableOfTheCodes()
{
    MapModel model;
    QCOMPARE(model.rowCount(), 256);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.rowCount(model.index(3, 0)), 0);
    QCOMPARE(model.columnCount(model.index(3, 0)), 0);
    QVERIFY(!model.index(256, 0).isValid());
    QVERIFY(!model.index(0, 5).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column) {
        headers.append(model.headerData(column, Qt::Horizontal).toString());
        const Qt::ItemFlags flags = model.flags(model.index('a', column));
        QVERIFY(flags.testFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        QCOMPARE(flags.testFlag(Qt::ItemIsEditable), column == MapModel::MeaningColumn);
    }
    QCOMPARE(headers, (QStringList{u"Code"_s, u"Glyph"_s, u"Meaning"_s, u"Source"_s, u"Check"_s}));
    // Without a map, a row shows its code and its character alone.
    QCOMPARE(model.index('a', MapModel::CodeColumn).data().toString(), u" 97  0x61"_s);
    QCOMPARE(model.index('a', MapModel::GlyphColumn).data().toString(), u"a"_s);
    QVERIFY(!model.index('a', MapModel::SourceColumn).data().isValid());
}

void TestMapModel::filterShowsTheCodesAskedFor_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<int>>("shown"); // empty: every code but the known ones

    QTest::newRow("all codes") << int(MapModel::AllCodes) << QList<int>();
    QTest::newRow("without meaning") << int(MapModel::WithoutMeaning) << QList<int>();
    QTest::newRow("presumed") << int(MapModel::Presumed) << QList<int>{'='};
    QTest::newRow("your entries") << int(MapModel::YourEntries) << QList<int>{'a', 'g'};
    QTest::newRow("accents to check") << int(MapModel::AccentsToCheck) << QList<int>{'=', 'f'};
}

void TestMapModel::filterShowsTheCodesAskedFor()
{
    QFETCH(int, filter);
    QFETCH(QList<int>, shown);
    MapModel model;
    for (int code = 0; code < 256; ++code)
        QVERIFY(model.shows(code, MapModel::Filter(filter)));
    model.setMap(madeUpMap());

    QList<int> codes;
    for (int code = 0; code < 256; ++code) {
        if (model.shows(code, MapModel::Filter(filter)))
            codes.append(code);
    }
    if (filter == MapModel::AllCodes) {
        QCOMPARE(codes.size(), 256);
    } else if (filter == MapModel::WithoutMeaning) {
        QCOMPARE(codes.size(), 256 - 6);
        for (const int known : {0x60, int('a'), int('='), int('d'), int('e'), int('g')})
            QVERIFY(!codes.contains(known));
        QVERIFY(codes.contains('f'));
    } else {
        QCOMPARE(codes, shown);
    }
}

void TestMapModel::findFindsTheCodesAskedFor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("found"); // none: every code

    QTest::newRow("no text finds every code") << QString() << QList<int>();
    QTest::newRow("spaces alone find every code") << u"   "_s << QList<int>();
    QTest::newRow("a code in decimal") << u"97"_s << QList<int>{'a'};
    QTest::newRow("a code in hex") << u"0x3D"_s << QList<int>{'='};
    QTest::newRow("a code in lower-case hex") << u"0x3d"_s << QList<int>{'='};
    QTest::newRow("a number past the codes finds none") << u"300"_s << QList<int>{-1};
    QTest::newRow("the code's own character") << u"f"_s << QList<int>{'f'};
    QTest::newRow("one letter is no part of a name") << u"L"_s << QList<int>{'L'};
    QTest::newRow("a character of a meaning") << chars({0x05D0}) << QList<int>{'a'};
    QTest::newRow("a part of a name, in any case") << u"hebrew LETTER"_s << QList<int>{'a'};
    QTest::newRow("a mark's name") << u"acute"_s << QList<int>{0x60};
    QTest::newRow("a name beyond the BMP") << u"tremolo"_s << QList<int>{'g'};
    QTest::newRow("runs of spaces count as one") << u"  sign   visarga "_s << QList<int>{'d'};
    QTest::newRow("a presumed meaning's name") << u"equals sign"_s << QList<int>{'='};
    QTest::newRow("no name holds it") << u"alphabet"_s << QList<int>{-1};
}

void TestMapModel::findFindsTheCodesAskedFor()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, found);
    MapModel model;
    model.setMap(madeUpMap());

    QList<int> codes;
    for (int code = 0; code < 256; ++code) {
        if (model.finds(code, text))
            codes.append(code);
    }
    if (found.isEmpty())
        QCOMPARE(codes.size(), 256);
    else
        QCOMPARE(codes, found == QList<int>{-1} ? QList<int>() : found);
}

void TestMapModel::aNewMapOrPageRepaintsOnlyWhenItDiffers()
{
    MapModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const std::shared_ptr<const FontMap> map = madeUpMap();
    model.setMap(map);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), model.index(255, MapModel::CheckColumn));
    model.setMap(map);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model.map(), map);

    model.setPage(CodePage());
    QCOMPARE(changed.size(), 1);
    model.setPage(CodePage(CodePage::Kind::SymbolPrivateUse));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).toModelIndex(), model.index(1, MapModel::GlyphColumn));
    QCOMPARE(changed.last().at(1).toModelIndex(), model.index(255, MapModel::GlyphColumn));
    QCOMPARE(model.index('a', MapModel::GlyphColumn).data().toString(), u"\uf061"_s);
}

QTEST_MAIN(TestMapModel)
#include "tst_mapmodel.moc"
