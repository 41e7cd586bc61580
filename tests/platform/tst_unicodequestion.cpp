// The question before a phrase leaves as Unicode with codes that mean
// nothing: its text, and the box itself (its buttons, Cancel the default and
// the Escape key's).
#include "unicodequestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using Answer = UnicodeQuestion::Answer;

Q_DECLARE_METATYPE(Answer)

class TestUnicodeQuestion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
    void box_data();
    void box();
};

void TestUnicodeQuestion::text_data()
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

void TestUnicodeQuestion::text()
{
    QFETCH(QList<uchar>, codes);
    QFETCH(QString, text);
    QCOMPARE(UnicodeQuestion::text(codes), text);
}

void TestUnicodeQuestion::box_data()
{
    QTest::addColumn<bool>("offerConfirm");
    QTest::addColumn<QString>("press"); // a button's caption, or a key
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Escape cancels") << true << u"Escape"_s << Answer::Cancel;
    QTest::newRow("Return takes the default, Cancel") << true << u"Return"_s << Answer::Cancel;
    QTest::newRow("the go button") << false << u"&Copy"_s << Answer::Go;
    QTest::newRow("Confirm presumed meanings")
        << true << u"Confirm &presumed meanings"_s << Answer::ConfirmPresumed;
    QTest::newRow("Cancel") << false << u"Cancel"_s << Answer::Cancel;
}

void TestUnicodeQuestion::box()
{
    QFETCH(bool, offerConfirm);
    QFETCH(QString, press);
    QFETCH(Answer, answer);
    QStringList captions;
    QString defaultCaption;
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shownText = box->text();
        for (QAbstractButton* button : box->buttons())
            captions.append(button->text());
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (press == u"Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (press == u"Return")
            QTest::keyClick(box, Qt::Key_Return);
        else
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == press)
                    button->click();
            }
    });
    QCOMPARE(UnicodeQuestion::ask({0x7B}, u"&Copy"_s, offerConfirm, nullptr), answer);
    QCOMPARE(shownText, u"1 code of this phrase has no Unicode meaning: 0x7B"_s);
    captions.sort();
    QStringList expected{u"&Copy"_s, u"Cancel"_s};
    if (offerConfirm)
        expected.append(u"Confirm &presumed meanings"_s);
    expected.sort();
    QCOMPARE(captions, expected);
    QCOMPARE(defaultCaption, u"Cancel"_s);
}

QTEST_MAIN(TestUnicodeQuestion)
#include "tst_unicodequestion.moc"
