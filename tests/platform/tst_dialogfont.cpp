// SPDX-License-Identifier: GPL-3.0-or-later
// The font model: its name rules and how a point size becomes pixels.
#include "platform/forms/dialogfont.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDialogFont : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pixelHeight_data();
    void pixelHeight();
    void extremeSizesMakeUsableFonts();
    void nameRules();
};

void TestDialogFont::pixelHeight_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("12 points at 96 dpi") << 12 << 96 << 16;
    QTest::newRow("10 points rounds 13.33 down") << 10 << 96 << 13;
    QTest::newRow("13 points rounds 17.33 down") << 13 << 96 << 17;
    QTest::newRow("15 points is exactly 20") << 15 << 96 << 20;
    QTest::newRow("1 point rounds 1.33 down") << 1 << 96 << 1;
    QTest::newRow("127 points") << 127 << 96 << 169;
    QTest::newRow("200 points from a settings file") << 200 << 96 << 267;
    QTest::newRow("12 points at 120 dpi") << 12 << 120 << 20;
    QTest::newRow("0 is the default size") << 0 << 96 << 16;
    QTest::newRow("a negative size counts by its magnitude") << -12 << 96 << 16;
    QTest::newRow("the lowest 16-bit size") << -32768 << 96 << DialogFont::MaxPixelHeight;
    QTest::newRow("the highest 16-bit size") << 32767 << 96 << DialogFont::MaxPixelHeight;
    QTest::newRow("750 points reaches the cap") << 750 << 96 << 1000;
    QTest::newRow("749 points stays under it") << 749 << 96 << 999;
}

void TestDialogFont::pixelHeight()
{
    QFETCH(int, points);
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    QCOMPARE(DialogFont::pixelHeight(points, dpi), pixels);
}

// Every size a settings file can hold gives a font Qt takes without a
// warning.
void TestDialogFont::extremeSizesMakeUsableFonts()
{
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    for (int points : {-32768, -1, 0, 1, 32767}) {
        DialogFont font(u"Liberation Serif"_s, qint16(points));
        const QFont qfont = font.toQFont(DialogFont::pixelHeight(font.size()));
        QVERIFY(qfont.pixelSize() >= 1);
        QVERIFY(qfont.pixelSize() <= DialogFont::MaxPixelHeight);
    }
}

void TestDialogFont::nameRules()
{
    DialogFont font(u"System"_s, 10);
    font.setName(QString());
    QCOMPARE(font.name(), u"System"_s);
    font.setName(u"A font name far longer than thirty-one characters"_s);
    QCOMPARE(font.name(), u"A font name far longer than thi"_s);
    QCOMPARE(font.name().size(), DialogFont::MaxNameLength);
}

QTEST_MAIN(TestDialogFont)
#include "tst_dialogfont.moc"
