// SPDX-License-Identifier: GPL-3.0-or-later
// The map editor window on the fixture Hebrew font (Latin glyph names, so
// every code with a glyph is presumed Latin until the user says otherwise),
// found through the font map tests' own fontconfig configuration: entries
// typed into the table reach the family's edits file and come back as the
// map's own, bad ones are refused, the filter finds the codes asked for and
// an entry can be cleared; every column shows its texts whole, the sources
// taking the spare width; two editors on one family (as in two programs)
// keep each other's entries.
#include "MapEditor/chooseencoding.h"
#include "MapEditor/mapeditor.h"
#include "MapEditor/mapmodel.h"
#include "meaning/encodinglibrary.h"
#include "meaning/fontmap.h"
#include "meaning/fontmaps.h"
#include "meaning/mapedits.h"
#include "platform/forms/glyphpainter.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using Source = FontMap::Source;

namespace {

const QString Hebrew = u"Orvalis Test Hebrew"_s;
const QString LatinNames = u"Orvalis Test Latin Names"_s;

QString chars(std::initializer_list<char32_t> points)
{
    return QString::fromUcs4(points.begin(), qsizetype(points.size()));
}

// Acts on the Choose Encoding dialog once the editor shows it (modally,
// so from a timer); a dialog still open after the deadline is cancelled,
// so that a failed test does not hang.
void whenChooserShown(std::function<void(TChooseEncoding*)> act)
{
    auto* timer = new QTimer;
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, act] {
        auto* dialog = qobject_cast<TChooseEncoding*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            act(dialog);
        } else if (!started->hasExpired(5000)) {
            return;
        }
        if (dialog && dialog->isVisible() && started->hasExpired(5000))
            dialog->reject();
        timer->stop();
        timer->deleteLater();
        delete started;
    });
    timer->start(10);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Window {
    explicit Window(const QString& folder, const QString& family = Hebrew)
        : maps(folder), editor(maps, QFont(family, 20))
    {
        editor.show();
        table = editor.findChild<QTableView*>(u"CodeTable"_s);
        status = editor.findChild<QLabel*>(u"StatusLabel"_s);
        filter = editor.findChild<QComboBox*>(u"FilterBox"_s);
        clear = editor.findChild<QPushButton*>(u"ClearButton"_s);
        find = editor.findChild<QLineEdit*>(u"FindEdit"_s);
        encoding = editor.findChild<QLabel*>(u"EncodingLabel"_s);
        chooseEncoding = editor.findChild<QPushButton*>(u"ChooseEncodingButton"_s);
        count = editor.findChild<QLabel*>(u"CountLabel"_s);
    }

    // Types into the code's meaning cell as a user does: Enter starts the
    // editor on the row, the keys replace what it holds, Enter keeps it.
    bool type(uchar code, const QString& text)
    {
        setCurrentCode(code);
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

    QString cell(uchar code, int column) const
    {
        return table->model()->index(code, column).data().toString();
    }

    void setCurrentCode(uchar code)
    {
        table->setCurrentIndex(table->model()->index(code, MapModel::MeaningColumn));
    }

    // Delete on the code's row, as a user clears an entry.
    void clearEntry(uchar code)
    {
        setCurrentCode(code);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Delete);
    }

    // The codes whose meaning the window shows as the user's own entry, with
    // the meaning's code points as its cell shows them.
    QMap<int, QString> shownEntries() const
    {
        QMap<int, QString> entries;
        for (int code = 0; code < 256; ++code) {
            if (cell(uchar(code), MapModel::SourceColumn).startsWith(u"your own entry"_s))
                entries.insert(code, cell(uchar(code), MapModel::MeaningColumn));
        }
        return entries;
    }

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
    QTableView* table = nullptr;
    QLabel* status = nullptr;
    QComboBox* filter = nullptr;
    QPushButton* clear = nullptr;
    QLineEdit* find = nullptr;
    QLabel* count = nullptr;
    QLabel* encoding = nullptr;
    QPushButton* chooseEncoding = nullptr;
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
    void findShowsTheCodesAskedFor_data();
    void findShowsTheCodesAskedFor();
    void chosenEncodingGivesTheMeanings_data();
    void chosenEncodingGivesTheMeanings();
    void columnsShowTheirTexts_data();
    void columnsShowTheirTexts();
    void twoEditorsKeepEachOthersEntries_data();
    void twoEditorsKeepEachOthersEntries();
    void glyphCellsRightToLeft_data();
    void glyphCellsRightToLeft();
};

// One entry typed (or, with no text, cleared) in one of two editors.
struct Step {
    int window;
    uchar code;
    QString typed;
};
Q_DECLARE_METATYPE(QList<Step>)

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
    QCOMPARE(window.cell('a', MapModel::SourceColumn), u"presumed from the font's Latin names"_s);
    QVERIFY(window.type('a', typed));

    QCOMPARE(MapEdits::read(Hebrew, maps.path()), MapEdits::Entries({{'a', text}}));
    QVERIFY2(window.cell('a', MapModel::SourceColumn).startsWith(u"your own entry"_s),
             qPrintable(window.cell('a', MapModel::SourceColumn)));
    QVERIFY(window.cell('a', MapModel::MeaningColumn).contains(MapEdits::codePoints(text)));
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
    const QString shown = window.cell('b', MapModel::MeaningColumn);

    QVERIFY(window.type('b', typed));
    QVERIFY2(window.status->text().contains(why), qPrintable(window.status->text()));
    QVERIFY(window.status->text().contains(typed));
    QCOMPARE(readFile(path), before);
    QCOMPARE(window.cell('b', MapModel::MeaningColumn), shown);
    QVERIFY(window.cell('b', MapModel::SourceColumn).startsWith(u"your own entry"_s));
}

void TestMapEditor::filterShowsTheCodesAskedFor_data()
{
    QTest::addColumn<int>("filter");
    QTest::newRow("without meaning") << int(MapModel::WithoutMeaning);
    QTest::newRow("presumed") << int(MapModel::Presumed);
    QTest::newRow("your entries") << int(MapModel::YourEntries);
    QTest::newRow("accents to check") << int(MapModel::AccentsToCheck);
    QTest::newRow("all codes") << int(MapModel::AllCodes);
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
            filter == MapModel::WithoutMeaning ? source == Source::Unknown
            : filter == MapModel::Presumed     ? source == Source::PresumedLatin
            : filter == MapModel::YourEntries  ? source == Source::Edits
            : filter == MapModel::AccentsToCheck
                ? map.glyph(uchar(code)).zeroWidth && (code == '=' || source == Source::Unknown)
                : true;
        if (shown)
            expected.append(code);
    }
    QCOMPARE(window.shownCodes(), expected);
    if (filter == MapModel::AccentsToCheck)
        QCOMPARE(expected, QList<int>{'='});
    if (filter == MapModel::YourEntries)
        QCOMPARE(expected, (QList<int>{'`', 'a'}));
    if (filter == MapModel::WithoutMeaning) {
        QVERIFY(expected.size() > 100);
        QVERIFY(!expected.contains('b'));
    }
    QVERIFY(!window.table->isRowHidden(window.table->currentIndex().row()));
}

void TestMapEditor::clearRemovesTheEntry()
{
    QTemporaryDir maps;
    QString error;
    QVERIFY(MapEdits::write(Hebrew, maps.path(), {{'a', chars({0x05D0})}, {'b', chars({0x05D1})}},
                            &error));
    Window window(maps.path());
    window.setCurrentCode('c');
    QVERIFY(!window.clear->isEnabled());

    window.setCurrentCode('a');
    QVERIFY(window.clear->isEnabled());
    QTest::mouseClick(window.clear, Qt::LeftButton);
    QCOMPARE(MapEdits::read(Hebrew, maps.path()), MapEdits::Entries({{'b', chars({0x05D1})}}));
    QCOMPARE(window.cell('a', MapModel::SourceColumn), u"presumed from the font's Latin names"_s);
    QVERIFY(!window.clear->isEnabled());

    // Delete on the row clears from the keyboard; the last entry takes the
    // file with it.
    window.setCurrentCode('b');
    window.table->setFocus();
    QTest::keyClick(window.table, Qt::Key_Delete);
    QVERIFY(!QFile::exists(FontMap::editsPath(Hebrew, maps.path())));
    QCOMPARE(window.cell('b', MapModel::SourceColumn), u"presumed from the font's Latin names"_s);
}

void TestMapEditor::findShowsTheCodesAskedFor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<int>>("found");   // exactly these, where given
    QTest::addColumn<QList<int>>("among");   // these at least
    QTest::addColumn<QList<int>>("without"); // and none of these
    QTest::addColumn<int>("atLeast");
    const int all = MapModel::AllCodes;
    const QList<int> alphas{0x41, 0x61, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6};
    QTest::newRow("every alpha, accented, capital, with a combining accent")
        << u"alpha"_s << all << alphas << QList<int>() << QList<int>() << 0;
    QTest::newRow("in any case") << u"ALPHA"_s << all << alphas << QList<int>() << QList<int>()
                                 << 0;
    QTest::newRow("an accent's name finds the letters it is on")
        << u"tonos"_s << all << QList<int>{0xE1, 0xE9} << QList<int>() << QList<int>() << 0;
    QTest::newRow("a name's part finds many, Greek and presumed Latin")
        << u"small letter"_s << all << QList<int>()
        << QList<int>{0x61, 0x62, 0xE4, 0xE6, 'c', 'z', 0xE7} << QList<int>{0x41, 'C', '0', 0x3B}
        << 40;
    QTest::newRow("with the filter, only the codes it shows")
        << u"small letter"_s << int(MapModel::Presumed) << QList<int>()
        << QList<int>{'c', 'z', 0xE7} << QList<int>{0x61, 0x62, 0xE4} << 20;
    QTest::newRow("a code in hex")
        << u"0xE4"_s << all << QList<int>{0xE4} << QList<int>() << QList<int>() << 0;
    QTest::newRow("a code in decimal")
        << u"98"_s << all << QList<int>{'b'} << QList<int>() << QList<int>() << 0;
    QTest::newRow("a character of a meaning")
        << chars({0x03B2}) << all << QList<int>{'b'} << QList<int>() << QList<int>() << 0;
    QTest::newRow("no match shows none")
        << u"xyzzy"_s << all << QList<int>{-1} << QList<int>() << QList<int>() << 0;
}

// Typed into the find field of the editor on polytonic Greek: the table
// shows the codes found, the count says how many, and clearing the field
// shows every code again.
void TestMapEditor::findShowsTheCodesAskedFor()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QList<int>, found);
    QFETCH(QList<int>, among);
    QFETCH(QList<int>, without);
    QFETCH(int, atLeast);
    QTemporaryDir maps;
    QVERIFY(QFile::copy(QStringLiteral(ORVALIS_FIXTURES "/maps/polytonic.map"),
                        maps.filePath(LatinNames + u".map"_s)));
    Window window(maps.path(), LatinNames);
    QCOMPARE(window.maps.forFamily(LatinNames)->meaning(0xE6).text, chars({0x03B1, 0x0301}));
    QCOMPARE(window.maps.forFamily(LatinNames)->meaning(0xE6).source, Source::UserMap);
    QVERIFY(window.find);
    QCOMPARE(window.shownCodes().size(), 256);
    window.filter->setCurrentIndex(filter);
    window.find->setFocus();
    // One key a character, as an input method delivers those beyond ASCII.
    for (char32_t point : typed.toUcs4())
        QTest::sendKeyEvent(QTest::Click, window.find, Qt::Key_unknown,
                            QString::fromUcs4(&point, 1), Qt::NoModifier);
    QCOMPARE(window.find->text(), typed);

    const QList<int> shown = window.shownCodes();
    if (found == QList<int>{-1}) {
        QVERIFY(shown.isEmpty());
        QCOMPARE(window.count->text(), u"no code"_s);
    } else if (!found.isEmpty()) {
        QCOMPARE(shown, found);
    }
    for (int code : among)
        QVERIFY2(shown.contains(code), qPrintable(u"code %1 is not found"_s.arg(code)));
    for (int code : without)
        QVERIFY2(!shown.contains(code), qPrintable(u"code %1 is found"_s.arg(code)));
    QVERIFY2(shown.size() >= atLeast, qPrintable(u"%1 codes"_s.arg(shown.size())));
    if (!shown.isEmpty()) {
        QCOMPARE(window.count->text(),
                 shown.size() == 1 ? u"1 code"_s : u"%1 codes"_s.arg(shown.size()));
        // The keyboard goes on at a code found.
        QVERIFY(shown.contains(window.table->currentIndex().row()));
        QTest::keyClick(window.find, Qt::Key_Down);
        QCOMPARE(window.editor.focusWidget(), window.table);
    }

    window.find->clear();
    window.filter->setCurrentIndex(MapModel::AllCodes);
    QCOMPARE(window.shownCodes().size(), 256);
}

void TestMapEditor::chosenEncodingGivesTheMeanings_data()
{
    QTest::addColumn<QString>("before"); // the encoding chosen; none: no choice
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("after");
    const QString georgian = u"georgian-academy"_s;
    QTest::newRow("OK reads the codes in the encoding chosen")
        << QString() << u"georgian"_s << u"Return"_s << georgian;
    QTest::newRow("No Encoding takes the choice back")
        << georgian << QString() << u"No Encoding"_s << QString();
    QTest::newRow("Cancel keeps the choice") << georgian << QString() << u"Escape"_s << georgian;
    QTest::newRow("Cancel keeps no choice")
        << QString() << u"georgian"_s << u"Escape"_s << QString();
}

// Choose Encoding from the editor on the Latin-names font (every code
// presumed Latin) with the library built with the program: the choice
// file, the table's meanings and sources, the encoding said above the
// table, and the map the rest of the program takes from the same FontMaps.
void TestMapEditor::chosenEncodingGivesTheMeanings()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QString, after);
    const std::shared_ptr<const Encoding> georgian =
        EncodingLibrary::installed().byId(u"georgian-academy"_s);
    QVERIFY2(georgian, "the build's encodings are not found");
    QTemporaryDir maps;
    QString error;
    if (!before.isEmpty())
        QVERIFY2(EncodingChoice::write(LatinNames, {before, FontFingerprint::of(LatinNames)},
                                       maps.path(), &error),
                 qPrintable(error));
    const QString path = EncodingChoice::path(LatinNames, maps.path());
    const QByteArray file = readFile(path);
    Window window(maps.path(), LatinNames);
    QVERIFY(window.encoding && window.chooseEncoding);
    const auto says = [&](const QString& id) {
        return id.isEmpty() ? window.encoding->text().startsWith(u"No encoding"_s)
                            : window.encoding->text().contains(u"Georgian Academy"_s) &&
                                  window.encoding->text().contains(u", chosen"_s);
    };
    QVERIFY2(says(before), qPrintable(window.encoding->text()));

    // Code 0xC0: U+10D0 GEORGIAN LETTER AN in the encoding, else the
    // presumed Latin capital A with grave.
    const QString an = chars({0x10D0});
    QCOMPARE(window.cell(0xC0, MapModel::MeaningColumn).startsWith(an), !before.isEmpty());

    bool shown = false;
    whenChooserShown([&](TChooseEncoding* dialog) {
        shown = true;
        auto* find = dialog->findChild<QLineEdit*>(u"FindEdit"_s);
        for (QChar c : typed)
            QTest::keyClick(find, c.toLatin1());
        if (action == u"Return"_s)
            QTest::keyClick(find, Qt::Key_Return);
        else if (action == u"Escape"_s)
            QTest::keyClick(find, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(u"NoEncodingButton"_s),
                              Qt::LeftButton);
    });
    QTest::mouseClick(window.chooseEncoding, Qt::LeftButton);
    QVERIFY(shown);

    const std::optional<EncodingChoice::Choice> choice =
        EncodingChoice::read(LatinNames, maps.path());
    QCOMPARE(choice ? choice->encodingId : QString(), after);
    if (after == before)
        QCOMPARE(readFile(path), file);
    QVERIFY2(says(after), qPrintable(window.encoding->text()));
    const QString meaning = window.cell(0xC0, MapModel::MeaningColumn);
    const QString source = window.cell(0xC0, MapModel::SourceColumn);
    const std::shared_ptr<const FontMap> map = window.maps.forFamily(LatinNames);
    if (after.isEmpty()) {
        QCOMPARE(meaning, chars({0x00C0}) + u"   U+00C0"_s);
        QCOMPARE(source, u"presumed from the font's Latin names"_s);
        QCOMPARE(map->meaning(0xC0).source, Source::PresumedLatin);
    } else {
        QCOMPARE(meaning, an + u"   U+10D0"_s);
        QVERIFY2(source.contains(u"Georgian Academy"_s) && source.contains(u"chosen"_s),
                 qPrintable(source));
        QCOMPARE(map->meaning(0xC0).source, Source::Encoding);
        QCOMPARE(map->meaning(0xC0).text, an);
    }
    // The find by meaning reads the new map's names.
    window.find->setText(u"georgian letter"_s);
    QCOMPARE(window.shownCodes().contains(0xC0), !after.isEmpty());
}

void TestMapEditor::columnsShowTheirTexts_data()
{
    QTest::addColumn<int>("pointSize"); // the program's font; 0 leaves it
    QTest::newRow("the platform's font") << 0;
    // Wayland's desktops give a larger one than Xvfb's default.
    QTest::newRow("a larger font") << 15;
}

// At the window's own size and widened: each column but the source is as
// wide as the widest of its texts needs (in the font it is drawn in, within
// the style's margins), and the source takes the width a wider window gives.
void TestMapEditor::columnsShowTheirTexts()
{
    QFETCH(int, pointSize);
    const QFont programFont = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(programFont); });
    if (pointSize > 0) {
        QFont larger = programFont;
        larger.setPointSize(pointSize);
        QApplication::setFont(larger);
    }
    QTemporaryDir maps;
    QString error;
    // A meaning of three code points and an accent to check.
    QVERIFY(MapEdits::write(Hebrew, maps.path(), {{'b', chars({0x05D1, 0x05BC, 0x05B8})}}, &error));
    Window window(maps.path());
    QVERIFY(QTest::qWaitForWindowExposed(&window.editor));
    QTableView* table = window.table;
    QHeaderView* header = table->horizontalHeader();

    // The export font alone at the pixel size the window draws 20 pt at.
    QFont glyphFont(Hebrew);
    glyphFont.setPixelSize(27);
    glyphFont.setStyleStrategy(QFont::NoFontMerging);
    const int textMargin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const int headerMargin = table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // What the widest text of the column needs, and which text that is.
    const auto needed = [&](int column, QString* widest) {
        const QFontMetrics metrics(column == MapModel::GlyphColumn ? glyphFont : table->font());
        int need =
            QFontMetrics(header->font())
                .horizontalAdvance(table->model()->headerData(column, Qt::Horizontal).toString()) +
            2 * headerMargin;
        *widest = table->model()->headerData(column, Qt::Horizontal).toString();
        for (int code = 0; code < 256; ++code) {
            const QString text = window.cell(uchar(code), column);
            int width = metrics.horizontalAdvance(text) + 2 * textMargin;
            // A glyph is drawn alone, as GlyphPainter says: a zero-width one
            // by its ink, one the font lacks or that Qt hides otherwise.
            if (column == MapModel::GlyphColumn && text.size() == 1) {
                const QRectF row(0, 0, 4 * metrics.height(), metrics.height());
                const GlyphPainter::Face face = GlyphPainter::faceOf(glyphFont, text.front(), row);
                width = face == GlyphPainter::Face::Text ? metrics.horizontalAdvance(text.front())
                        : face == GlyphPainter::Face::Outside
                            ? metrics.boundingRect(text.front()).width()
                        : face == GlyphPainter::Face::ZeroWidth
                            ? metrics.boundingRect(text.front()).width()
                            : 0;
            }
            if (width > need) {
                need = width;
                *widest = text;
            }
        }
        return need;
    };
    const auto checkColumns = [&](const char* when) {
        for (int column : {MapModel::CodeColumn, MapModel::GlyphColumn, MapModel::MeaningColumn,
                           MapModel::CheckColumn}) {
            QString widest;
            const int need = needed(column, &widest);
            QTRY_VERIFY2(
                table->columnWidth(column) >= need,
                qPrintable(u"%1: column %2 is %3 px wide, and \"%4\" needs %5"_s.arg(
                    QLatin1StringView(when), QString::number(column),
                    QString::number(table->columnWidth(column)), widest, QString::number(need))));
        }
    };
    QVERIFY(window.cell(255, MapModel::CodeColumn).contains(u"255"_s));
    QVERIFY(window.cell(255, MapModel::CodeColumn).contains(u"0xFF"_s));
    QVERIFY(!window.cell('`', MapModel::CheckColumn).isEmpty());
    checkColumns("at the window's size");
    if (QTest::currentTestFailed())
        return;

    const int source = table->columnWidth(MapModel::SourceColumn);
    const QMap<int, int> others = [&] {
        QMap<int, int> widths;
        for (int column : {MapModel::CodeColumn, MapModel::GlyphColumn, MapModel::MeaningColumn,
                           MapModel::CheckColumn})
            widths.insert(column, table->columnWidth(column));
        return widths;
    }();
    // The spare width goes to the source (once the columns no longer need
    // the view to scroll), none to the others.
    window.editor.resize(window.editor.width() + 300, window.editor.height());
    const auto spare = [&] {
        int width = table->viewport()->width();
        for (int other : others)
            width -= other;
        return qMax(width, header->minimumSectionSize());
    };
    QTRY_VERIFY2(
        table->columnWidth(MapModel::SourceColumn) > source &&
            table->columnWidth(MapModel::SourceColumn) == spare(),
        qPrintable(u"the source column went from %1 to %2 px, with %3 px to spare"_s.arg(source)
                       .arg(table->columnWidth(MapModel::SourceColumn))
                       .arg(spare())));
    checkColumns("widened");
    for (auto it = others.constBegin(); it != others.constEnd(); ++it)
        QCOMPARE(table->columnWidth(it.key()), it.value());
}

void TestMapEditor::twoEditorsKeepEachOthersEntries_data()
{
    QTest::addColumn<MapEdits::Entries>("before");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<MapEdits::Entries>("after");
    const QString alef = chars({0x05D0});
    const QString bet = chars({0x05D1});
    const QString ayin = chars({0x05E2});
    QTest::newRow("an entry in each")
        << MapEdits::Entries() << QList<Step>{{0, 'a', u"U+05D0"_s}, {1, 'b', u"U+05D1"_s}}
        << MapEdits::Entries({{'a', alef}, {'b', bet}});
    QTest::newRow("a clear in one keeps the other's new entry")
        << MapEdits::Entries({{'c', ayin}})
        << QList<Step>{{0, 'a', u"U+05D0"_s}, {1, 'c', QString()}}
        << MapEdits::Entries({{'a', alef}});
    QTest::newRow("a clear in one is not undone by the other")
        << MapEdits::Entries({{'c', ayin}})
        << QList<Step>{{0, 'c', QString()}, {1, 'b', u"U+05D1"_s}}
        << MapEdits::Entries({{'b', bet}});
    QTest::newRow("the later entry for a code wins")
        << MapEdits::Entries() << QList<Step>{{0, 'a', u"U+05D0"_s}, {1, 'a', u"U+05E2"_s}}
        << MapEdits::Entries({{'a', ayin}});
    QTest::newRow("each clears one of the entries there")
        << MapEdits::Entries({{'a', alef}, {'b', bet}, {'c', ayin}})
        << QList<Step>{{0, 'a', QString()}, {1, 'b', QString()}, {0, 'b', u"U+05E2"_s}}
        << MapEdits::Entries({{'b', ayin}, {'c', ayin}});
}

// Two editors on one maps folder, each with its own FontMaps, opened before
// either saves: what each keeps reaches the file beside the other's, and
// each shows the file's entries once it is the active window again.
void TestMapEditor::twoEditorsKeepEachOthersEntries()
{
    QFETCH(MapEdits::Entries, before);
    QFETCH(QList<Step>, steps);
    QFETCH(MapEdits::Entries, after);
    QTemporaryDir maps;
    QString error;
    QVERIFY2(MapEdits::write(Hebrew, maps.path(), before, &error), qPrintable(error));
    Window first(maps.path());
    Window second(maps.path());
    Window* windows[] = {&first, &second};
    for (Window* window : windows)
        QVERIFY(QTest::qWaitForWindowExposed(&window->editor));

    for (const Step& step : steps) {
        if (step.typed.isEmpty())
            windows[step.window]->clearEntry(step.code);
        else
            QVERIFY(windows[step.window]->type(step.code, step.typed));
    }
    QCOMPARE(MapEdits::read(Hebrew, maps.path(), &error), after);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QMap<int, QString> shown;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        shown.insert(it.key(), it.value() + u"   "_s + MapEdits::codePoints(it.value()));
    for (int i = 0; i < 2; ++i) {
        windows[1 - i]->editor.activateWindow();
        QTRY_VERIFY(windows[1 - i]->editor.isActiveWindow());
        windows[i]->editor.activateWindow();
        QTRY_VERIFY(windows[i]->editor.isActiveWindow());
        QTRY_COMPARE(windows[i]->shownEntries(), shown);
    }
}

void TestMapEditor::glyphCellsRightToLeft_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("mirror");
    QTest::newRow("(") << 0x28 << 0x29;
    QTest::newRow("]") << 0x5D << 0x5B;
    QTest::newRow("{") << 0x7B << 0x7D;
    QTest::newRow(">") << 0x3E << 0x3C;
}

// Under a right-to-left interface the table may put its columns from the
// right, as Qt mirrors it, but a code's glyph cell shows the code's own
// glyph, drawn as left to right, never its mirror.
void TestMapEditor::glyphCellsRightToLeft()
{
    QFETCH(int, code);
    QFETCH(int, mirror);
    const auto leftToRightAgain =
        qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    QTemporaryDir maps;
    // The fixture fonts' boxes for a bracket and its mirror are too alike.
    const QString family = u"DejaVu Sans"_s;
    const auto cell = [](Window& window, int code) {
        const QModelIndex index = window.table->model()->index(code, MapModel::GlyphColumn);
        window.table->scrollTo(index);
        const QImage shown =
            window.table->viewport()->grab(window.table->visualRect(index)).toImage();
        // The glyph's ink alone: Qt draws the grid line on the cell's other
        // side, and the cell's own rectangle begins a pixel further.
        QRect ink;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y).lightness() < 128)
                    ink |= QRect(x, y, 1, 1);
        return shown.copy(ink);
    };
    QImage own;
    {
        Window window(maps.path(), family);
        QVERIFY(QTest::qWaitForWindowExposed(&window.editor));
        QCOMPARE(window.cell(uchar(code), MapModel::GlyphColumn), QString(QChar(char16_t(code))));
        own = cell(window, code);
        QVERIFY(own != cell(window, mirror)); // a mirrored cell would show
    }
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    Window window(maps.path(), family);
    QVERIFY(QTest::qWaitForWindowExposed(&window.editor));
    QCOMPARE(window.editor.layoutDirection(), Qt::RightToLeft);
    QVERIFY2(cell(window, code) == own, "the glyph cell is not drawn as left to right");
}

QTEST_MAIN(TestMapEditor)
#include "tst_mapeditor.moc"
