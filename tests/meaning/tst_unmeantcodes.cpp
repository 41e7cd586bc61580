// SPDX-License-Identifier: GPL-3.0-or-later
// What is asked before a phrase leaves as Unicode with codes that mean
// nothing, without a window: the question's words, whether "Confirm presumed
// meanings" is offered and which codes a confirm keeps. A conversion's result
// is made here by hand: how often each code went out without a meaning, and
// which of those had a presumed one.
#include "meaning/unmeantcodes.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Unmeant {
    uchar code;
    quint64 times;
    bool presumed;
};

UnicodeText::Result resultWith(std::initializer_list<Unmeant> codes)
{
    UnicodeText::Result result;
    for (const Unmeant& unmeant : codes) {
        result.unmeant[unmeant.code] = unmeant.times;
        result.presumed[unmeant.code] = unmeant.presumed;
    }
    return result;
}

} // namespace

class TestUnmeantCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
    void question_data();
    void question();
};

void TestUnmeantCodes::text_data()
{
    QTest::addColumn<QList<uchar>>("codes");
    QTest::addColumn<QString>("text");
    QTest::newRow("three") << QList<uchar>{0x7B, 0x7D, 0xA9}
                           << u"3 codes of this phrase have no Unicode meaning: 0x7B, 0x7D, 0xA9"_s;
    QTest::newRow("one, in the singular")
        << QList<uchar>{0x00} << u"1 code of this phrase has no Unicode meaning: 0x00"_s;
    QList<uchar> sixteen;
    for (int code = 0xF0; code <= 0xFF; ++code)
        sixteen.append(uchar(code));
    QTest::newRow("sixteen are all listed")
        << sixteen
        << u"16 codes of this phrase have no Unicode meaning: 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, "
           "0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF"_s;
    QTest::newRow("seventeen: the first sixteen and an ellipsis")
        << (QList<uchar>{0x01} + sixteen)
        << u"17 codes of this phrase have no Unicode meaning: 0x01, 0xF0, 0xF1, 0xF2, 0xF3, "
           "0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, \u2026"_s;
}

void TestUnmeantCodes::text()
{
    QFETCH(QList<uchar>, codes);
    QFETCH(QString, text);
    QCOMPARE(UnmeantCodes::text(codes), text);
}

void TestUnmeantCodes::question_data()
{
    QTest::addColumn<UnicodeText::Result>("result");
    QTest::addColumn<bool>("mayConfirm");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offerConfirm");
    QTest::addColumn<QList<uchar>>("toConfirm");

    QTest::newRow("every code meant: nothing to ask")
        << resultWith({}) << true << false << QString() << false << QList<uchar>{};
    QTest::newRow("a code that went out three times is one code")
        << resultWith({{0x7B, 3, false}}) << true << true
        << u"1 code of this phrase has no Unicode meaning: 0x7B"_s << false << QList<uchar>{};
    QTest::newRow("codes without any meaning: nothing to confirm")
        << resultWith({{0xA9, 1, false}, {0x7D, 2, false}, {0x7B, 1, false}}) << true << true
        << u"3 codes of this phrase have no Unicode meaning: 0x7B, 0x7D, 0xA9"_s << false
        << QList<uchar>{};
    QTest::newRow("presumed codes among them: offered, and those alone are confirmed")
        << resultWith({{0x62, 1, true}, {0x7B, 1, false}, {0x61, 4, true}}) << true << true
        << u"3 codes of this phrase have no Unicode meaning: 0x61, 0x62, 0x7B"_s << true
        << QList<uchar>{0x61, 0x62};
    QTest::newRow("confirmed once already: not offered again")
        << resultWith({{0x61, 1, true}}) << false << true
        << u"1 code of this phrase has no Unicode meaning: 0x61"_s << false << QList<uchar>{0x61};
    QTest::newRow("a presumed meaning of a code not in the phrase is no question")
        << resultWith({{0x41, 0, true}}) << true << false << QString() << false << QList<uchar>{};
    QTest::newRow("nor is it confirmed with the phrase's codes")
        << resultWith({{0x41, 0, true}, {0x7B, 1, false}}) << true << true
        << u"1 code of this phrase has no Unicode meaning: 0x7B"_s << false << QList<uchar>{};
}

void TestUnmeantCodes::question()
{
    QFETCH(UnicodeText::Result, result);
    QFETCH(bool, mayConfirm);
    QFETCH(bool, asked);
    QFETCH(QString, text);
    QFETCH(bool, offerConfirm);
    QFETCH(QList<uchar>, toConfirm);

    const std::optional<UnmeantCodes::Question> question =
        UnmeantCodes::question(result, mayConfirm);
    QCOMPARE(question.has_value(), asked);
    if (!question)
        return;
    QCOMPARE(question->text, text);
    QCOMPARE(question->offerConfirm, offerConfirm);
    QCOMPARE(question->toConfirm, toConfirm);
}

QTEST_GUILESS_MAIN(TestUnmeantCodes)
#include "tst_unmeantcodes.moc"
