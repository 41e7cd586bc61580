// SPDX-License-Identifier: GPL-3.0-or-later
// The key faces, the code window's cells and the phrase box draw the export
// font alone. A code the font has no glyph for shows an empty face with a
// faint mark, never a glyph that Qt found in another font; a glyph without
// width of its own (an accent) is drawn whole and centred on its key and its
// cell, and so is one whose ink Qt would put outside the face, shrunk where
// it is larger. Each face is measured against the same face drawn with no
// text; an ordinary face is drawn as Qt draws a push button's caption.
#include "Board/keybutton.h"
#include "Board/keytable.h"
#include "Board/phrasebox.h"
#include "Ext/codelist.h"
#include "Ext/extendform.h"
#include "mainwindow.h"
#include "meaning/fontmaps.h"
#include "platform/forms/fontpages.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

enum class Face { Empty, Glyph, Accent, Whole };

// Pixels that differ from the empty face: strongly (ink) or only faintly (the
// marks drawn for an empty code or round an accent).
struct Ink {
    int strong = 0;
    int faint = 0;
    QRect strongBox;
};

Ink inkAgainst(const QImage& drawn, const QImage& empty)
{
    Ink ink;
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = empty.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            const int difference = qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            if (difference > 120) {
                ++ink.strong;
                ink.strongBox |= QRect(x, y, 1, 1);
            } else if (difference > 8) {
                ++ink.faint;
            }
        }
    }
    return ink;
}

QString describe(const Ink& ink)
{
    return u"%1 strong pixels in %2,%3 %4x%5, %6 faint"_s.arg(ink.strong)
        .arg(ink.strongBox.x())
        .arg(ink.strongBox.y())
        .arg(ink.strongBox.width())
        .arg(ink.strongBox.height())
        .arg(ink.faint);
}

// What a face must show, within the rectangle it is centred in.
void checkFace(const Ink& ink, Face face, const QRect& area)
{
    switch (face) {
    case Face::Empty:
        QVERIFY2(ink.strong == 0, qPrintable(describe(ink)));
        QVERIFY2(ink.faint > 0, "no mark on an empty face");
        break;
    case Face::Glyph:
        QVERIFY2(ink.strong > 0, qPrintable(describe(ink)));
        break;
    case Face::Accent:
        QVERIFY2(ink.strong > 0, qPrintable(describe(ink)));
        QVERIFY2(area.contains(ink.strongBox), qPrintable(describe(ink)));
        QVERIFY2(qAbs(ink.strongBox.center().x() - area.center().x()) <= 2,
                 qPrintable(describe(ink)));
        QVERIFY2(qAbs(ink.strongBox.center().y() - area.center().y()) <= 2,
                 qPrintable(describe(ink)));
        QVERIFY2(ink.faint > 0, "no circle under the accent");
        break;
    case Face::Whole:
        QVERIFY2(ink.strong > 0, qPrintable(describe(ink)));
        QVERIFY2(area.contains(ink.strongBox), qPrintable(describe(ink)));
        break;
    }
}

void addFaceRows()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("code");
    QTest::addColumn<Face>("face");
    // The key face size, in points; the code window has sizes of its own.
    QTest::addColumn<int>("size");

    const QString greek = u"Orvalis Test Greek"_s;
    QTest::newRow("a code the font lacks, which other fonts have")
        << greek << int('x') << Face::Empty << 18;
    QTest::newRow("a digit the font lacks") << greek << int('1') << Face::Empty << 18;
    QTest::newRow("a code the font has") << greek << int('a') << Face::Glyph << 18;
    QTest::newRow("a zero-width accent") << greek << int('`') << Face::Accent << 18;
    QTest::newRow("an accent with width of its own")
        << u"Liberation Serif"_s << int('`') << Face::Glyph << 18;
    QTest::newRow("a symbol font's glyph")
        << u"Standard Symbols PS"_s << int('a') << Face::Glyph << 18;
    QTest::newRow("a (3,0) symbol font's glyph") << u"Wingdings"_s << int('l') << Face::Glyph << 18;
    QTest::newRow("a code a (3,0) symbol font lacks")
        << u"Wingdings"_s << int('a') << Face::Empty << 18;
    // The radical extender's ink lies above the ascent and beyond the
    // advance: centred as a caption it is drawn above the key.
    QTest::newRow("a tall glyph whose ink lies outside the face")
        << u"Standard Symbols PS"_s << 0x60 << Face::Whole << 27;
    QTest::newRow("a glyph taller than the face")
        << u"Liberation Sans"_s << int('[') << Face::Whole << 60;
}

// The key of the main window's lower layout that types the code.
KeyButton* keyFor(TOrvalis& main, const QString& family, int code)
{
    const QString caption = keyCaption(uchar(code), FontPages::forFamily(family));
    for (KeyButton* key : main.findChildren<KeyButton*>())
        if (key->text() == caption)
            return key;
    return nullptr;
}

} // namespace

class TestHonestGlyphs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keyFaces_data() { addFaceRows(); }
    void keyFaces();
    void codeCells_data() { addFaceRows(); }
    void codeCells();
    void thePreviewOfACodeTheFontLacksIsEmpty();
    void thePhraseDrawsTheFontsOwnMissingGlyph();
    void anOrdinaryFaceIsQtsCaption_data();
    void anOrdinaryFaceIsQtsCaption();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

void TestHonestGlyphs::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
}

void TestHonestGlyphs::keyFaces()
{
    QFETCH(QString, family);
    QFETCH(int, code);
    QFETCH(Face, face);
    QFETCH(int, size);

    StoredSettings settings;
    settings.exportFontName = family;
    settings.screenFontSize = qint16(size);
    const std::unique_ptr<TOrvalis> main = showMainWindow(settings);
    QVERIFY(main);
    KeyButton* key = keyFor(*main, family, code);
    QVERIFY2(key, "no key types the code");
    const QImage drawn = key->grab().toImage();
    const QString caption = key->text();
    key->setText(QString());
    const QImage empty = key->grab().toImage();
    key->setText(caption);
    checkFace(inkAgainst(drawn, empty), face, key->rect().adjusted(2, 2, -2, -2));
}

void TestHonestGlyphs::codeCells()
{
    QFETCH(QString, family);
    QFETCH(int, code);
    QFETCH(Face, face);

    TExtendForm form;
    form.setExportFontName([family] { return family; });
    FontMaps maps(m_data.path());
    form.setFontMaps(&maps);
    form.show();
    form.FormActivate();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = form.findChild<CodeList*>(u"ExtendedListBox"_s);
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());

    // Code 0's cell is always empty: the same cell without text.
    const auto cell = [list](int code) {
        list->scrollTo(list->codeIndex(code));
        const QRect rect = list->visualRect(list->codeIndex(code));
        return list->viewport()->grab(rect).toImage();
    };
    const QImage empty = cell(0);
    const QImage drawn = cell(code);
    QCOMPARE(drawn.size(), empty.size());
    checkFace(inkAgainst(drawn, empty), face,
              QRect(QPoint(0, 0), drawn.size() / drawn.devicePixelRatio()));
}

// The window opens on 'A', which the Greek fixture lacks.
void TestHonestGlyphs::thePreviewOfACodeTheFontLacksIsEmpty()
{
    TExtendForm form;
    form.setExportFontName([] { return u"Orvalis Test Greek"_s; });
    form.show();
    form.FormActivate();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* preview = form.findChild<QWidget*>(u"ExtendedPanel"_s);
    QCOMPARE(preview->property("text").toString(), u"A"_s);
    const QImage drawn = preview->grab().toImage();
    preview->setProperty("text", QString());
    checkFace(inkAgainst(drawn, preview->grab().toImage()), Face::Empty, preview->rect());
}

// With font merging, each missing character would be drawn from some other
// font, each differently; the font's own drawing of a code it lacks is the
// same for every such code.
void TestHonestGlyphs::thePhraseDrawsTheFontsOwnMissingGlyph()
{
    StoredSettings settings;
    settings.exportFontName = u"Orvalis Test Greek"_s;
    settings.screenFontSize = 18;
    const std::unique_ptr<TOrvalis> main = showMainWindow(settings);
    QVERIFY(main);
    auto* memo = main->findChild<PhraseBox*>(u"OutputMemo1"_s);
    QVERIFY(memo);
    memo->setCursorWidth(0);
    const auto phraseOf = [&main, memo](int code) {
        memo->clear();
        keyFor(*main, u"Orvalis Test Greek"_s, code)->click();
        return memo->viewport()->grab().toImage();
    };
    const QImage x = phraseOf('x');
    const QImage q = phraseOf('q');
    const QImage a = phraseOf('a');
    QCOMPARE(x, q);
    QVERIFY(x != a);
}

void TestHonestGlyphs::anOrdinaryFaceIsQtsCaption_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("size");
    QTest::newRow("a letter at the usual size") << u"DejaVu Sans"_s << int('w') << 12;
    QTest::newRow("a letter with a descender, large") << u"Liberation Sans"_s << int('q') << 27;
    QTest::newRow("a symbol font's glyph, large") << u"Standard Symbols PS"_s << int('a') << 27;
    QTest::newRow("a symbol font's bracket, large, inside the key")
        << u"Standard Symbols PS"_s << int('[') << 27;
    QTest::newRow("a Hebrew letter, large") << u"Orvalis Test Hebrew"_s << int('l') << 27;
}

// A face that fits is left to Qt: the same pixels as a push button with the
// key's font, palette, size and caption.
void TestHonestGlyphs::anOrdinaryFaceIsQtsCaption()
{
    QFETCH(QString, family);
    QFETCH(int, code);
    QFETCH(int, size);
    StoredSettings settings;
    settings.exportFontName = family;
    settings.screenFontSize = qint16(size);
    const std::unique_ptr<TOrvalis> main = showMainWindow(settings);
    QVERIFY(main);
    KeyButton* key = keyFor(*main, family, code);
    QVERIFY2(key, "no key types the code");
    QPushButton plain(key->parentWidget());
    plain.setAutoDefault(false);
    plain.setGeometry(key->geometry());
    plain.setFont(key->font());
    plain.setPalette(key->palette());
    plain.setText(key->text());
    plain.show();
    const QImage drawn = key->grab().toImage();
    QCOMPARE(drawn, plain.grab().toImage());
    plain.setText(QString());
    QVERIFY2(inkAgainst(drawn, plain.grab().toImage()).strong > 0, "the face is blank");
}

QTEST_MAIN(TestHonestGlyphs)
#include "tst_honestglyphs.moc"
