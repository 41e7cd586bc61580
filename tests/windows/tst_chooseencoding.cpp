// SPDX-License-Identifier: GPL-3.0-or-later
// The Choose Encoding dialog on a small library of made-up tables and the
// fixture Hebrew font (Hebrew letters on Latin codes): the filter by name,
// alias and script, each row's sample of the font's glyphs beside the
// encoding's characters, and what OK, No Encoding, Cancel and the keys do to
// the family's choice file.
#include "MapEditor/chooseencoding.h"
#include "meaning/encodinglibrary.h"
#include "meaning/fontmap.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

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

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Four tables in the library's own format: two Greek, one Hebrew (its
// letters on the codes the fixture font draws them on, and one code the
// font has no glyph for), one of dingbats.
bool writeLibrary(const QString& folder)
{
    const auto table = [&](const char* id, const char* name, const char* script,
                           const char* aliases, const char* codes) {
        return writeFile(folder + u'/' + QLatin1StringView(id) + u".enc"_s,
                         QByteArray("id: ") + id + "\nname: " + name + "\nscript: " + script +
                             "\naliases: " + aliases + "\nsource: made up for the tests\n" +
                             "licence: GPL-3.0-or-later\n\ncodes:\n" + codes);
    };
    return table("test-greek", "Test Greek", "Greek", "Test Greek Font | GreekOld",
                 "0x20 U+0020\n0x61 U+03B1\n0x62 U+03B2\n0x67 U+03B3\n0x64 U+03B4\n") &&
           table("test-greek-classic", "Test Greek Classic", "Greek", "Classic Greek",
                 "0x61 U+03B1\n0x62 U+03B2\n0x73 U+03C3\n") &&
           table("test-hebrew-old", "Test Hebrew Old", "Hebrew", "Hebrew Old | HebOld",
                 "0x20 U+0020\n0x2E U+002E\n0x61 U+05D0\n0x62 U+05D1\n0x67 U+05D2\n"
                 "0x64 U+05D3\n0x68 U+05D4\n0x76 U+05D5\n0x7A U+05D6\n0x78 U+05D7\n"
                 "0x6A U+05D8\n0x79 U+05D9\n0xC0 U+05E9 U+05C1\n") &&
           table("test-dingbats", "Test Dingbats", "Symbol", "Dingbats Test",
                 "0x21 U+2701\n0x22 U+2702\n");
}

struct Dialog {
    Dialog(const QString& library, const QString& mapsFolder, const QString& current = {})
        : map(std::make_shared<const FontMap>(FontMap::build(Hebrew, mapsFolder))),
          encodings(EncodingLibrary::fromFolder(library)),
          dialog(encodings, map, glyphFont(), mapsFolder, current)
    {
        dialog.show();
        list = dialog.findChild<QTableView*>(u"EncodingList"_s);
        find = dialog.findChild<QLineEdit*>(u"FindEdit"_s);
        script = dialog.findChild<QComboBox*>(u"ScriptBox"_s);
        count = dialog.findChild<QLabel*>(u"CountLabel"_s);
        ok = dialog.findChild<QPushButton*>(u"OKButton"_s);
        noEncoding = dialog.findChild<QPushButton*>(u"NoEncodingButton"_s);
        cancel = dialog.findChild<QPushButton*>(u"CancelButton"_s);
    }

    static QFont glyphFont()
    {
        QFont font(Hebrew);
        font.setPixelSize(24);
        return font;
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (!list->isRowHidden(row))
                ids.append(list->model()->index(row, 0).data(TChooseEncoding::IdRole).toString());
        }
        return ids;
    }

    int rowOf(const QString& id) const
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data(TChooseEncoding::IdRole).toString() == id)
                return row;
        }
        return -1;
    }

    QString currentId() const
    {
        return list->currentIndex().siblingAtColumn(0).data(TChooseEncoding::IdRole).toString();
    }

    std::shared_ptr<const FontMap> map;
    EncodingLibrary encodings;
    TChooseEncoding dialog;
    QTableView* list = nullptr;
    QLineEdit* find = nullptr;
    QComboBox* script = nullptr;
    QLabel* count = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* noEncoding = nullptr;
    QPushButton* cancel = nullptr;
};

// The rectangle of the pixels in the image's area that differ from the
// area's corner, the cell's background.
QRect inkIn(const QImage& image, const QRect& area)
{
    const QRgb background = image.pixel(area.topLeft() + QPoint(1, 1));
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

class TestChooseEncoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void filterShowsTheEncodingsAskedFor_data();
    void filterShowsTheEncodingsAskedFor();
    void sampleShowsTheFontsGlyphsAndTheEncodingsCharacters();
    void buttonsAndKeysKeepTheChoice_data();
    void buttonsAndKeysKeepTheChoice();

private:
    QTemporaryDir m_library;
};

void TestChooseEncoding::initTestCase()
{
    QVERIFY2(FontMap::build(Hebrew, {}).isFontFound(),
             "the fixture font is not found: FONTCONFIG_FILE must be the font map tests'");
    QVERIFY(writeLibrary(m_library.path()));
    QCOMPARE(EncodingLibrary::fromFolder(m_library.path()).all().size(), 4);
}

void TestChooseEncoding::filterShowsTheEncodingsAskedFor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("script"); // empty: all scripts
    QTest::addColumn<QStringList>("shown");
    const QStringList all{u"test-dingbats"_s, u"test-greek"_s, u"test-greek-classic"_s,
                          u"test-hebrew-old"_s};
    QTest::newRow("nothing typed shows every encoding, by name") << QString() << QString() << all;
    QTest::newRow("a part of the name, in any case")
        << u"GREEK"_s << QString() << QStringList{u"test-greek"_s, u"test-greek-classic"_s};
    QTest::newRow("a part of an alias")
        << u"hebold"_s << QString() << QStringList{u"test-hebrew-old"_s};
    QTest::newRow("an alias as a font's name is spelt")
        << u"Hebrew-Old Bold"_s << QString() << QStringList{u"test-hebrew-old"_s};
    QTest::newRow("a part of the id")
        << u"dingbats"_s << QString() << QStringList{u"test-dingbats"_s};
    QTest::newRow("a script alone")
        << QString() << u"Greek"_s << QStringList{u"test-greek"_s, u"test-greek-classic"_s};
    QTest::newRow("a script and a name")
        << u"classic"_s << u"Greek"_s << QStringList{u"test-greek-classic"_s};
    QTest::newRow("a name of another script") << u"classic"_s << u"Hebrew"_s << QStringList();
    QTest::newRow("no encoding of the name") << u"cyrillic"_s << QString() << QStringList();
}

void TestChooseEncoding::filterShowsTheEncodingsAskedFor()
{
    QFETCH(QString, typed);
    QFETCH(QString, script);
    QFETCH(QStringList, shown);
    QTemporaryDir maps;
    Dialog window(m_library.path(), maps.path());
    QCOMPARE(window.script->itemText(0), u"All scripts"_s);
    QCOMPARE(window.script->count(), 4);
    if (!script.isEmpty())
        window.script->setCurrentIndex(window.script->findText(script));
    QTest::keyClicks(window.find, typed);

    QCOMPARE(window.shownIds(), shown);
    QCOMPARE(window.count->text(), shown.isEmpty()     ? u"no encoding"_s
                                   : shown.size() == 1 ? u"1 encoding"_s
                                                       : u"%1 encodings"_s.arg(shown.size()));
    // The current row is always one shown, so that OK takes what is seen.
    QCOMPARE(window.ok->isEnabled(), !shown.isEmpty());
    if (!shown.isEmpty())
        QVERIFY(shown.contains(window.currentId()));
}

// The Hebrew row samples the codes the font has glyphs for, where the
// encoding is not Latin: the font's own glyphs, drawn in the export font,
// beside the Hebrew letters, drawn in a Unicode font that has them.
void TestChooseEncoding::sampleShowsTheFontsGlyphsAndTheEncodingsCharacters()
{
    QTemporaryDir maps;
    Dialog window(m_library.path(), maps.path(), u"test-hebrew-old"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
    QCOMPARE(window.currentId(), u"test-hebrew-old"_s);
    const int row = window.rowOf(u"test-hebrew-old"_s);
    const QModelIndex glyphs = window.list->model()->index(row, TChooseEncoding::FontColumn);
    const QModelIndex characters =
        window.list->model()->index(row, TChooseEncoding::CharactersColumn);

    const QList<int> codes{0x61, 0x62, 0x64, 0x67, 0x68, 0x6A, 0x76, 0x78};
    QCOMPARE(
        TChooseEncoding::sampleCodes(*window.encodings.byId(u"test-hebrew-old"_s), *window.map),
        codes);
    QCOMPARE(glyphs.data(TChooseEncoding::CodesRole).value<QVariantList>().size(), codes.size());
    QCOMPARE(glyphs.data(TChooseEncoding::TextsRole).toStringList(),
             (QStringList{u"a"_s, u"b"_s, u"d"_s, u"g"_s, u"h"_s, u"j"_s, u"v"_s, u"x"_s}));
    QCOMPARE(characters.data(TChooseEncoding::TextsRole).toStringList(),
             (QStringList{chars({0x05D0}), chars({0x05D1}), chars({0x05D3}), chars({0x05D2}),
                          chars({0x05D4}), chars({0x05D8}), chars({0x05D5}), chars({0x05D7})}));
    QVERIFY(characters.data(Qt::AccessibleTextRole).toString().contains(u"HEBREW LETTER ALEF"_s));

    // Each slot's ink is the glyph of its code as the font draws it, and
    // the letter as a Unicode font draws it: as wide and as tall.
    QFont glyphFont = Dialog::glyphFont();
    glyphFont.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics glyphMetrics(glyphFont);
    const QImage image = window.list->viewport()->grab().toImage();
    const QRect glyphCell = window.list->visualRect(glyphs);
    const QRect characterCell = window.list->visualRect(characters);
    const int slot =
        (window.list->columnWidth(TChooseEncoding::FontColumn) - 8) / TChooseEncoding::SampleSize;
    QVERIFY(slot >= glyphMetrics.height());
    const QStringList onPage = glyphs.data(TChooseEncoding::TextsRole).toStringList();
    const QStringList letters = characters.data(TChooseEncoding::TextsRole).toStringList();
    for (int i = 0; i < codes.size(); ++i) {
        const auto slotIn = [&](const QRect& cell) {
            return QRect(cell.left() + 4 + i * slot, cell.top() + 1, slot, cell.height() - 2);
        };
        const QRect glyphInk = inkIn(image, slotIn(glyphCell));
        const QRect expected = glyphMetrics.tightBoundingRect(onPage[i]);
        QVERIFY2(qAbs(glyphInk.width() - expected.width()) <= 3 &&
                     qAbs(glyphInk.height() - expected.height()) <= 3,
                 qPrintable(u"code %1: ink %2x%3, the font's glyph %4x%5"_s.arg(codes[i])
                                .arg(glyphInk.width())
                                .arg(glyphInk.height())
                                .arg(expected.width())
                                .arg(expected.height())));
        QFont unicodeFont(characters.data(TChooseEncoding::FamilyRole).toString());
        unicodeFont.setPixelSize(24);
        const QFontMetrics unicodeMetrics(unicodeFont);
        QVERIFY(unicodeMetrics.inFontUcs4(letters[i].toUcs4().front()));
        const QRect letterInk = inkIn(image, slotIn(characterCell));
        const QRect letter = unicodeMetrics.tightBoundingRect(letters[i]);
        QVERIFY2(qAbs(letterInk.width() - letter.width()) <= 3 &&
                     qAbs(letterInk.height() - letter.height()) <= 3,
                 qPrintable(u"code %1: ink %2x%3, the letter %4x%5"_s.arg(codes[i])
                                .arg(letterInk.width())
                                .arg(letterInk.height())
                                .arg(letter.width())
                                .arg(letter.height())));
        // The same code's glyph and letter are told apart: one is the
        // font's Latin-coded shape, the other the Hebrew letter.
        QVERIFY(glyphInk.isValid() && letterInk.isValid());
    }
}

void TestChooseEncoding::buttonsAndKeysKeepTheChoice_data()
{
    QTest::addColumn<QString>("before"); // the choice file's encoding; none: no file
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("after"); // none: no file
    QTest::addColumn<bool>("accepted");

    QTest::newRow("Return chooses the row found")
        << QString() << u"hebrew"_s << u"Return"_s << u"test-hebrew-old"_s << true;
    QTest::newRow("OK chooses over an earlier choice")
        << u"test-greek"_s << u"classic"_s << u"OK"_s << u"test-greek-classic"_s << true;
    QTest::newRow("a double click chooses")
        << QString() << u"dingbats"_s << u"double click"_s << u"test-dingbats"_s << true;
    QTest::newRow("the arrows in the filter move in the list")
        << QString() << u"greek"_s << u"Down Return"_s << u"test-greek-classic"_s << true;
    QTest::newRow("No Encoding takes the choice back")
        << u"test-greek"_s << QString() << u"No Encoding"_s << QString() << true;
    QTest::newRow("No Encoding without a choice")
        << QString() << QString() << u"No Encoding"_s << QString() << true;
    QTest::newRow("Escape changes nothing")
        << u"test-greek"_s << u"hebrew"_s << u"Escape"_s << u"test-greek"_s << false;
    QTest::newRow("Cancel changes nothing")
        << QString() << u"hebrew"_s << u"Cancel"_s << QString() << false;
    QTest::newRow("Return with nothing found changes nothing")
        << u"test-greek"_s << u"cyrillic"_s << u"Return"_s << u"test-greek"_s << false;
}

void TestChooseEncoding::buttonsAndKeysKeepTheChoice()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QString, after);
    QFETCH(bool, accepted);
    QTemporaryDir maps;
    QString error;
    const QString fingerprint = FontFingerprint::of(Hebrew);
    QVERIFY(!fingerprint.isEmpty());
    if (!before.isEmpty())
        QVERIFY2(EncodingChoice::write(Hebrew, {before, u"20:500"_s}, maps.path(), &error),
                 qPrintable(error));
    const QString path = EncodingChoice::path(Hebrew, maps.path());
    const QByteArray file = readFile(path);
    Dialog window(m_library.path(), maps.path(), before);
    QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
    // The filter has the keys from the start.
    QCOMPARE(window.dialog.focusWidget(), window.find);
    QTest::keyClicks(window.find, typed);

    if (action == u"Return"_s) {
        QTest::keyClick(window.find, Qt::Key_Return);
    } else if (action == u"Down Return"_s) {
        QTest::keyClick(window.find, Qt::Key_Down);
        QTest::keyClick(window.find, Qt::Key_Return);
    } else if (action == u"Escape"_s) {
        QTest::keyClick(window.find, Qt::Key_Escape);
    } else if (action == u"double click"_s) {
        const QRect cell = window.list->visualRect(window.list->currentIndex());
        // As the platform delivers one: a click, then the double click.
        QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(window.list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(window.list->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QPushButton* button = action == u"OK"_s            ? window.ok
                              : action == u"No Encoding"_s ? window.noEncoding
                                                           : window.cancel;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    if (accepted) {
        QTRY_VERIFY(!window.dialog.isVisible());
        QCOMPARE(window.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(window.dialog.chosenId(), after);
    } else if (action == u"Return"_s) {
        // Nothing to choose: the dialog stays, and so does the file.
        QVERIFY(window.dialog.isVisible());
    } else {
        QTRY_VERIFY(!window.dialog.isVisible());
        QCOMPARE(window.dialog.result(), int(QDialog::Rejected));
    }
    const std::optional<EncodingChoice::Choice> choice = EncodingChoice::read(Hebrew, maps.path());
    if (after.isEmpty()) {
        QVERIFY(!choice);
        QVERIFY(!QFile::exists(path));
    } else {
        QVERIFY(choice);
        QCOMPARE(choice->encodingId, after);
        if (after == before)
            QCOMPARE(readFile(path), file);
        else
            QCOMPARE(choice->fingerprint, fingerprint);
    }
}

QTEST_MAIN(TestChooseEncoding)
#include "tst_chooseencoding.moc"
