// SPDX-License-Identifier: GPL-3.0-or-later
// A byte code and code points as the layer writes them for a user.
#include "meaning/codetext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCodeText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hex_data();
    void hex();
    void hexReadsBack();
    void fromPoints_data();
    void fromPoints();
};

void TestCodeText::hex_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters in upper case") << 0x7B << u"0x7B"_s;
    QTest::newRow("a code below 16 keeps its leading zero") << 0x07 << u"0x07"_s;
    QTest::newRow("zero") << 0x00 << u"0x00"_s;
    QTest::newRow("the last code") << 0xFF << u"0xFF"_s;
}

void TestCodeText::hex()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(CodeText::hex(uchar(code)), text);
}

void TestCodeText::hexReadsBack()
{
    for (int code = 0; code < 256; ++code) {
        const QString text = CodeText::hex(uchar(code));
        QVERIFY2(text.size() == 4 && text.startsWith(u"0x"_s), qPrintable(text));
        bool ok = false;
        QCOMPARE(text.mid(2).toInt(&ok, 16), code);
        QVERIFY(ok);
    }
}

void TestCodeText::fromPoints_data()
{
    QTest::addColumn<std::u32string>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << std::u32string() << QString();
    QTest::newRow("a letter and its accent")
        << std::u32string(U"\u03B2\u0301") << u"\u03B2\u0301"_s;
    QTest::newRow("beyond the BMP, as a surrogate pair")
        << std::u32string(U"\U0001D400a") << u"\U0001D400a"_s;
}

void TestCodeText::fromPoints()
{
    QFETCH(std::u32string, points);
    QFETCH(QString, text);
    QCOMPARE(CodeText::fromPoints(points), text);
}

QTEST_GUILESS_MAIN(TestCodeText)
#include "tst_codetext.moc"
