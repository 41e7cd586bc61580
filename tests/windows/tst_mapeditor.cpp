// The map editor window on the fixture Hebrew font (Latin glyph names, so
// every code with a glyph is presumed Latin until the user says otherwise),
// found through the font map tests' own fontconfig configuration: entries
// typed into the table reach the family's edits file and come back as the
// map's own, bad ones are refused, the filter finds the codes asked for and
// an entry can be cleared.
#include "fontmap.h"
#include "fontmaps.h"
#include "mapeditor.h"
#include "mapedits.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Source = FontMap::Source;

namespace {

const QString Hebrew = u"Orvalis Test Hebrew"_s;

QString chars(std::initializer_list<char32_t> points)
{
    return QString::fromUcs4(points.begin(), qsizetype(points.size()));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Window {
    explicit Window(const QString& folder) : maps(folder), editor(maps, QFont(Hebrew, 20))
    {
        editor.show();
        table = editor.findChild<QTableWidget*>(u"CodeTable"_s);
        status = editor.findChild<QLabel*>(u"StatusLabel"_s);
        filter = editor.findChild<QComboBox*>(u"FilterBox"_s);
        clear = editor.findChild<QPushButton*>(u"ClearButton"_s);
    }

    // Types into the code's meaning cell as a user does: Enter starts the
    // editor on the row, the keys replace what it holds, Enter keeps it.
    bool type(uchar code, const QString& text)
    {
        table->setCurrentCell(code, TMapEditor::MeaningColumn);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return);
        auto* line = table->viewport()->findChild<QLineEdit*>();
        if (!line)
            return false;
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        // One key a character, as an input method delivers those beyond
        // ASCII.
        for (char32_t point : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString::fromUcs4(&point, 1),
                                Qt::NoModifier);
        if (line->text() != text)
            return false;
        QTest::keyClick(line, Qt::Key_Return);
        // The delegate commits once the key is handled, and the window keeps
        // the entry once the editor has closed: two rounds of posted events.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
        return true;
    }

    QString cell(uchar code, int column) const { return table->item(code, column)->text(); }

    QList<int> shownCodes() const
    {
        QList<int> codes;
        for (int code = 0; code < 256; ++code) {
            if (!table->isRowHidden(code))
                codes.append(code);
        }
        return codes;
    }

    FontMaps maps;
    TMapEditor editor;
    QTableWidget* table = nullptr;
    QLabel* status = nullptr;
    QComboBox* filter = nullptr;
    QPushButton* clear = nullptr;
};

} // namespace

class TestMapEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void typedMeaningIsKept_data();
    void typedMeaningIsKept();
    void badMeaningIsRefused_data();
    void badMeaningIsRefused();
    void filterShowsTheCodesAskedFor_data();
    void filterShowsTheCodesAskedFor();
    void clearRemovesTheEntry();
};

void TestMapEditor::initTestCase()
{
    QVERIFY2(FontMap::build(Hebrew, {}).isFontFound(),
             "the fixture font is not found: FONTCONFIG_FILE must be the font map tests'");
}

void TestMapEditor::typedMeaningIsKept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("a code point") << u"U+05D0"_s << chars({0x05D0});
    QTest::newRow("the character itself") << chars({0x05D0}) << chars({0x05D0});
    QTest::newRow("a letter and a point") << u"U+05D1 u+05bc"_s << chars({0x05D1, 0x05BC});
}

void TestMapEditor::typedMeaningIsKept()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QTemporaryDir maps;
    Window window(maps.path());
    QCOMPARE(window.cell('a', TMapEditor::SourceColumn), u"presumed from the font's Latin names"_s);
    QVERIFY(window.type('a', typed));

    QCOMPARE(MapEdits::read(Hebrew, maps.path()), MapEdits::Entries({{'a', text}}));
    QVERIFY2(window.cell('a', TMapEditor::SourceColumn).startsWith(u"your own entry"_s),
             qPrintable(window.cell('a', TMapEditor::SourceColumn)));
    QVERIFY(window.cell('a', TMapEditor::MeaningColumn).contains(MapEdits::codePoints(text)));
    QVERIFY(window.clear->isEnabled());
    // The map in force for the rest of the program says the same.
    QCOMPARE(window.maps.forFamily(Hebrew)->meaning('a').text, text);
    QCOMPARE(window.maps.forFamily(Hebrew)->meaning('a').source, Source::Edits);
}

void TestMapEditor::badMeaningIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    QTest::newRow("a surrogate") << u"U+D800"_s << u"surrogate"_s;
    QTest::newRow("too few digits") << u"U+12"_s << u"4 to 6 hex digits"_s;
    QTest::newRow("beyond Unicode") << u"U+110000"_s << u"U+10FFFF"_s;
}

void TestMapEditor::badMeaningIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, why);
    QTemporaryDir maps;
    QString error;
    QVERIFY(MapEdits::write(Hebrew, maps.path(), {{'b', chars({0x05D1})}}, &error));
    const QString path = FontMap::editsPath(Hebrew, maps.path());
    const QByteArray before = readFile(path);
    Window window(maps.path());
    const QString shown = window.cell('b', TMapEditor::MeaningColumn);

    QVERIFY(window.type('b', typed));
    QVERIFY2(window.status->text().contains(why), qPrintable(window.status->text()));
    QVERIFY(window.status->text().contains(typed));
    QCOMPARE(readFile(path), before);
    QCOMPARE(window.cell('b', TMapEditor::MeaningColumn), shown);
    QVERIFY(window.cell('b', TMapEditor::SourceColumn).startsWith(u"your own entry"_s));
}

void TestMapEditor::filterShowsTheCodesAskedFor_data()
{
    QTest::addColumn<int>("filter");
    QTest::newRow("without meaning") << int(TMapEditor::WithoutMeaning);
    QTest::newRow("presumed") << int(TMapEditor::Presumed);
    QTest::newRow("your entries") << int(TMapEditor::YourEntries);
    QTest::newRow("accents to check") << int(TMapEditor::AccentsToCheck);
    QTest::newRow("all codes") << int(TMapEditor::AllCodes);
}

void TestMapEditor::filterShowsTheCodesAskedFor()
{
    QFETCH(int, filter);
    QTemporaryDir maps;
    QString error;
    // Qamats on '`' is right; '=' keeps its presumed '=' and is to check.
    QVERIFY(MapEdits::write(Hebrew, maps.path(), {{'a', chars({0x05D0})}, {'`', chars({0x05B8})}},
                            &error));
    Window window(maps.path());
    window.filter->setCurrentIndex(filter);

    const FontMap map = FontMap::build(Hebrew, maps.path());
    QList<int> expected;
    for (int code = 0; code < 256; ++code) {
        const Source source = map.meaning(uchar(code)).source;
        const bool shown =
            filter == TMapEditor::WithoutMeaning ? source == Source::Unknown
            : filter == TMapEditor::Presumed     ? source == Source::PresumedLatin
            : filter == TMapEditor::YourEntries  ? source == Source::Edits
            : filter == TMapEditor::AccentsToCheck
                ? map.glyph(uchar(code)).zeroWidth && (code == '=' || source == Source::Unknown)
                : true;
        if (shown)
            expected.append(code);
    }
    QCOMPARE(window.shownCodes(), expected);
    if (filter == TMapEditor::AccentsToCheck)
        QCOMPARE(expected, QList<int>{'='});
    if (filter == TMapEditor::YourEntries)
        QCOMPARE(expected, (QList<int>{'`', 'a'}));
    if (filter == TMapEditor::WithoutMeaning) {
        QVERIFY(expected.size() > 100);
        QVERIFY(!expected.contains('b'));
    }
    QVERIFY(!window.table->isRowHidden(window.table->currentRow()));
}

void TestMapEditor::clearRemovesTheEntry()
{
    QTemporaryDir maps;
    QString error;
    QVERIFY(MapEdits::write(Hebrew, maps.path(), {{'a', chars({0x05D0})}, {'b', chars({0x05D1})}},
                            &error));
    Window window(maps.path());
    window.table->setCurrentCell('c', TMapEditor::MeaningColumn);
    QVERIFY(!window.clear->isEnabled());

    window.table->setCurrentCell('a', TMapEditor::MeaningColumn);
    QVERIFY(window.clear->isEnabled());
    QTest::mouseClick(window.clear, Qt::LeftButton);
    QCOMPARE(MapEdits::read(Hebrew, maps.path()), MapEdits::Entries({{'b', chars({0x05D1})}}));
    QCOMPARE(window.cell('a', TMapEditor::SourceColumn), u"presumed from the font's Latin names"_s);
    QVERIFY(!window.clear->isEnabled());

    // Delete on the row clears from the keyboard; the last entry takes the
    // file with it.
    window.table->setCurrentCell('b', TMapEditor::MeaningColumn);
    window.table->setFocus();
    QTest::keyClick(window.table, Qt::Key_Delete);
    QVERIFY(!QFile::exists(FontMap::editsPath(Hebrew, maps.path())));
    QCOMPARE(window.cell('b', TMapEditor::SourceColumn), u"presumed from the font's Latin names"_s);
}

QTEST_MAIN(TestMapEditor)
#include "tst_mapeditor.moc"
