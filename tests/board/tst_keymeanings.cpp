// SPDX-License-Identifier: GPL-3.0-or-later
// What the character keys mean, as their tooltips and accessible names say
// it: from the export font's glyph names, presumed from Latin names, or from
// the user's own map, which wins. The phrase box's description says what
// Copy as Unicode gives. The fonts are the system's and the fixtures (the
// font map tests' fontconfig file).
#include "Board/keybutton.h"
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "platform/core/settings.h"
#include "platform/forms/unicodequestion.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Key 30 types 'a', and 'A' in the upper layout; key 47 'b'.
constexpr int KeyA = 30;
constexpr int KeyB = 47;

} // namespace

class TestKeyMeanings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void keysSayWhatTheyType_data();
    void keysSayWhatTheyType();
    void aMapThatFailsIsSaidOnceAndTheFontDecides();
    void phraseSaysWhatItMeans_data();
    void phraseSaysWhatItMeans();
    void phraseSaysWhatCopyGives_data();
    void phraseSaysWhatCopyGives();

private:
    void writeMap(const QString& family, const QByteArray& text);
    void start(const QString& family);
    KeyButton* key(int number) const { return m_main->key(number); }

    QTemporaryDir m_config;
    QTemporaryDir m_data;
    std::unique_ptr<TOrvalis> m_main;
};

void TestKeyMeanings::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    QVERIFY(QDir(m_data.path()).mkpath(u"orvalis/maps"_s));
}

void TestKeyMeanings::cleanup()
{
    m_main.reset();
    for (const QString& map : QDir(m_data.filePath(u"orvalis/maps"_s)).entryList(QDir::Files))
        QFile::remove(m_data.filePath(u"orvalis/maps/"_s + map));
}

void TestKeyMeanings::writeMap(const QString& family, const QByteArray& text)
{
    QFile map(m_data.filePath(u"orvalis/maps/%1.map"_s.arg(family)));
    QVERIFY(map.open(QIODevice::WriteOnly));
    map.write(text);
}

void TestKeyMeanings::start(const QString& family)
{
    StoredSettings settings;
    settings.exportFontName = family;
    m_main = showMainWindow(settings);
}

void TestKeyMeanings::keysSayWhatTheyType_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("toolTipHas");

    const QByteArray alef = "EncodingName \"Test\"\npass(Byte_Unicode)\n0x61 <> U+05D0\n";
    // URW's copy of Symbol is recognised by its name: the library's encoding
    // decides its codes before its glyph names.
    QTest::newRow("a symbol font's encoding")
        << u"Standard Symbols PS"_s << QByteArray() << false << u"GREEK SMALL LETTER ALPHA"_s
        << QStringList{u"97"_s, u"0x61"_s, u"U+03B1"_s,
                       u"from the encoding Symbol, recognised by name"_s};
    QTest::newRow("the upper layout's code")
        << u"Standard Symbols PS"_s << QByteArray() << true << u"GREEK CAPITAL LETTER ALPHA"_s
        << QStringList{u"65"_s, u"0x41"_s, u"U+0391"_s};
    QTest::newRow("an ordinary font is presumed Latin")
        << u"Liberation Serif"_s << QByteArray() << false << u"LATIN SMALL LETTER A"_s
        << QStringList{u"presumed from the font's Latin names"_s};
    QTest::newRow("the user's map wins over the font's names")
        << u"Standard Symbols PS"_s << alef << false << u"HEBREW LETTER ALEF"_s
        << QStringList{u"U+05D0"_s, u"your map Standard Symbols PS.map"_s};
    QTest::newRow("the user's map gives a Latin font its meaning")
        << u"Liberation Serif"_s << alef << false << u"HEBREW LETTER ALEF"_s
        << QStringList{u"your map Liberation Serif.map"_s};
    QTest::newRow("codes the map leaves alone fall to the font's encoding")
        << u"Standard Symbols PS"_s << alef << true << u"GREEK CAPITAL LETTER ALPHA"_s
        << QStringList{u"from the encoding Symbol, recognised by name"_s};
}

void TestKeyMeanings::keysSayWhatTheyType()
{
    QFETCH(QString, family);
    QFETCH(QByteArray, map);
    QFETCH(bool, upper);
    QFETCH(QString, name);
    QFETCH(QStringList, toolTipHas);
    if (!map.isEmpty())
        writeMap(family, map);
    start(family);
    if (upper)
        m_main->findChild<QRadioButton*>(u"Upper"_s)->click();
    QTRY_COMPARE(key(KeyA)->accessibleName(), name);
    for (const QString& part : std::as_const(toolTipHas))
        QVERIFY2(key(KeyA)->toolTip().contains(part), qPrintable(key(KeyA)->toolTip()));
    QVERIFY(!key(KeyA)->accessibleDescription().isEmpty());
}

void TestKeyMeanings::aMapThatFailsIsSaidOnceAndTheFontDecides()
{
    writeMap(u"Standard Symbols PS"_s,
             "EncodingName \"Test\"\npass(Byte_Unicode)\n0x61 <> nonsense\n");
    start(u"Standard Symbols PS"_s);
    QTRY_COMPARE(key(KeyA)->accessibleName(), u"GREEK SMALL LETTER ALPHA"_s);
    // The map is read away from the window, and its error shows once it is.
    QTRY_VERIFY2(key(KeyA)->toolTip().contains(u"cannot be used"_s),
                 qPrintable(key(KeyA)->toolTip()));
    const auto notices = [this] {
        return m_main->findChildren<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly);
    };
    QTRY_COMPARE(notices().size(), 1);
    QVERIFY(!notices().first()->isModal());
    QVERIFY(notices().first()->text().contains(u"line 3"_s));
    // Another relabel, with nothing changed on disk, says nothing more.
    m_main->findChild<QRadioButton*>(u"Upper"_s)->click();
    QTRY_COMPARE(key(KeyA)->accessibleName(), u"GREEK CAPITAL LETTER ALPHA"_s);
    QCOMPARE(notices().size(), 1);
}

void TestKeyMeanings::phraseSaysWhatItMeans_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("meaning");

    QTest::newRow("left to right")
        << false << u"Standard Symbols PS"_s << QByteArray("ab") << u"\u03B1\u03B2"_s;
    QTest::newRow("right to left, Greek letters read as they show")
        << true << u"Standard Symbols PS"_s << QByteArray("ba") << u"\u03B2\u03B1"_s;
    QTest::newRow("a Latin font's phrase means its letters")
        << false << u"Liberation Serif"_s << QByteArray("ab") << u"ab"_s;
}

// The box's text stays its own characters; its description says what they
// mean, as the keys typed them, and follows every change.
void TestKeyMeanings::phraseSaysWhatItMeans()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QString, family);
    QFETCH(QByteArray, stored);
    QFETCH(QString, meaning);
    start(u"Standard Symbols PS"_s);
    auto* memo = m_main->findChild<PhraseBox*>(u"OutputMemo1"_s);
    m_main->findChild<QCheckBox*>(u"RightToLeftCheckBox"_s)->setChecked(rightToLeft);
    QTRY_VERIFY(!key(KeyA)->accessibleName().isEmpty()); // the meanings are out
    QTest::mouseClick(key(KeyA), Qt::LeftButton);
    QTest::mouseClick(key(KeyB), Qt::LeftButton);
    if (family != u"Standard Symbols PS"_s) {
        auto* fonts = m_main->findChild<QComboBox*>(u"ExportFontComboBox"_s);
        fonts->setCurrentIndex(fonts->findText(family));
        m_main->ExportFontComboBoxChange();
    }
    QCOMPARE(memo->text(), stored);
    QTRY_COMPARE(memo->accessibleDescription(), meaning);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(memo);
    QVERIFY(box && box->textInterface());
    QCOMPARE(box->textInterface()->text(0, box->textInterface()->characterCount()),
             memo->toPlainText());
    m_main->SpeedButton3Click();
    QTRY_COMPARE(memo->accessibleDescription(), QString());
}

void TestKeyMeanings::phraseSaysWhatCopyGives_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("copied"); // where it is not the meaning

    // Typed right to left, each character lands left of the one before.
    QTest::newRow("right to left, digits between words")
        << true << u"a 12 b"_s << QByteArray("b 21 a") << u"\u05D0 21 \u05D1"_s << QString();
    QTest::newRow("right to left, a kaf that ends the phrase is final")
        << true << u"klak"_s << QByteArray("kalk") << u"\u05DB\u05DC\u05D0\u05DA"_s << QString();
    QTest::newRow("right to left, a kaf before a space is final")
        << true << u"k a"_s << QByteArray("a k") << u"\u05DA \u05D0"_s << QString();
    QTest::newRow("right to left, brackets as they show")
        << true << u")ab("_s << QByteArray("(ba)") << u"(\u05D0\u05D1)"_s << QString();
    QTest::newRow("right to left, the brackets typed read mirrored")
        << true << u"(ab)"_s << QByteArray(")ba(") << u")\u05D0\u05D1("_s << QString();
    QTest::newRow("left to right, brackets, digits and a final kaf")
        << false << u"(klak 12)"_s << QByteArray("(klak 12)") << u"(\u05DB\u05DC\u05D0\u05DA 12)"_s
        << QString();
    // 'f' has no glyph in the font: Copy asks, and goes on with U+F066.
    QTest::newRow("right to left, a code without a meaning")
        << true << u"a 1f"_s << QByteArray("f1 a") << u"\u05D0 \uFFFD1"_s << u"\u05D0 \uF0661"_s;
}

// The description is read once typing pauses; Copy as Unicode, on the whole
// phrase, then puts the same text on the clipboard.
void TestKeyMeanings::phraseSaysWhatCopyGives()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(QString, meaning);
    QFETCH(QString, copied);
    const QString hebrew = u"Orvalis Test Hebrew"_s;
    QFile map(QStringLiteral(ORVALIS_FIXTURES "/maps/hebrew.map"));
    QVERIFY(map.open(QIODevice::ReadOnly));
    writeMap(hebrew, map.readAll());
    start(hebrew);
    QVERIFY(m_main);
    auto* memo = m_main->findChild<PhraseBox*>(u"OutputMemo1"_s);
    m_main->findChild<QCheckBox*>(u"RightToLeftCheckBox"_s)->setChecked(rightToLeft);
    QTRY_COMPARE(key(KeyA)->accessibleName(), u"HEBREW LETTER ALEF"_s);
    memo->setFocus();
    QTest::keyClicks(memo, typed);
    QCOMPARE(memo->text(), stored);
    QTRY_COMPARE(memo->accessibleDescription(), meaning);

    QStringList asked;
    UnicodeQuestion::setHandler([&asked](const QString& text, const QString&, bool) {
        asked.append(text);
        return UnicodeQuestion::Answer::Go;
    });
    QGuiApplication::clipboard()->setText(u"before"_s);
    m_main->findChild<QAction*>(u"CopyAsUnicode1"_s)->trigger();
    UnicodeQuestion::setHandler({});
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), copied.isEmpty() ? meaning : copied);
    QCOMPARE(asked.size(), copied.isEmpty() ? 0 : 1);
}

QTEST_MAIN(TestKeyMeanings)
#include "tst_keymeanings.moc"
