// SPDX-License-Identifier: GPL-3.0-or-later
// The extended window's 256 codes as data, without a font or a window.
#include "Ext/codemodel.h"
#include "meaning/fontmap.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCodeModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellsShowTheirPagesCharacters_data();
    void cellsShowTheirPagesCharacters();
    void aNewPageRepaintsOnlyWhenItDiffers();
    void aFlatListOfTheCodes();
    void cellsSayWhatTheirCodesMean();
};

void TestCodeModel::cellsShowTheirPagesCharacters_data()
{
    QTest::addColumn<CodePage::Kind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");

    using Kind = CodePage::Kind;
    QTest::newRow("code 0 shows nothing") << Kind::Ansi << 0 << QString();
    QTest::newRow("code 0 shows nothing on a symbol page")
        << Kind::SymbolPrivateUse << 0 << QString();
    QTest::newRow("A") << Kind::Ansi << 0x41 << u"A"_s;
    QTest::newRow("0x80 is the euro sign") << Kind::Ansi << 0x80 << u"\u20ac"_s;
    QTest::newRow("an undefined Windows-1252 code keeps its C1 character")
        << Kind::Ansi << 0x81 << u"\u0081"_s;
    QTest::newRow("the last code") << Kind::Ansi << 0xFF << u"\u00ff"_s;
    QTest::newRow("a symbol map's glyph for 0x61") << Kind::SymbolPrivateUse << 0x61 << u"\uf061"_s;
    QTest::newRow("a tab stays itself on a symbol page")
        << Kind::SymbolPrivateUse << 0x09 << u"\t"_s;
    QTest::newRow("a symbol font reached by its codes") << Kind::SymbolCodes << 0x80 << u"\u0080"_s;
}

void TestCodeModel::cellsShowTheirPagesCharacters()
{
    QFETCH(CodePage::Kind, kind);
    QFETCH(int, code);
    QFETCH(QString, shown);
    CodeModel model;
    model.setPage(CodePage(kind));
    const QModelIndex cell = model.index(code);
    QCOMPARE(cell.data().toString(), shown);
    QCOMPARE(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
}

void TestCodeModel::aNewPageRepaintsOnlyWhenItDiffers()
{
    CodeModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setPage(CodePage());
    QCOMPARE(changed.size(), 0);
    model.setPage(CodePage(CodePage::Kind::SymbolPrivateUse));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 255);
}

void TestCodeModel::aFlatListOfTheCodes()
{
    CodeModel model;
    QCOMPARE(model.rowCount(), 256);
    QCOMPARE(model.rowCount(model.index(3)), 0);
    QVERIFY(!model.index(256).isValid());
    QVERIFY(!model.data(model.index(256)).isValid());
}

void TestCodeModel::cellsSayWhatTheirCodesMean()
{
    CodeModel model;
    const QModelIndex alpha = model.index(0x61);
    QVERIFY(!alpha.data(Qt::ToolTipRole).isValid());
    QVERIFY(!alpha.data(Qt::AccessibleTextRole).isValid());

    const QTemporaryDir noMaps;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setMap(
        std::make_shared<const FontMap>(FontMap::build(u"Standard Symbols PS"_s, noMaps.path())));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(alpha.data(Qt::AccessibleTextRole).toString(), u"GREEK SMALL LETTER ALPHA"_s);
    const QString tip = alpha.data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(u"0x61"_s) && tip.contains(u"U+03B1"_s), qPrintable(tip));
    QVERIFY(!alpha.data(Qt::AccessibleDescriptionRole).toString().isEmpty());
    model.setMap(nullptr);
    QVERIFY(!alpha.data(Qt::ToolTipRole).isValid());
}

QTEST_GUILESS_MAIN(TestCodeModel)
#include "tst_codemodel.moc"
