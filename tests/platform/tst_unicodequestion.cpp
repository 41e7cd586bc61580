// SPDX-License-Identifier: GPL-3.0-or-later
// The box that asks before a phrase leaves as Unicode with codes that mean
// nothing: the question it is given, its buttons, Cancel the default and the
// Escape key's. The question's words are UnmeantCodes' (tst_unmeantcodes).
#include "meaning/unmeantcodes.h"
#include "platform/forms/unicodequestion.h"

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
    void box_data();
    void box();
};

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
    QCOMPARE(UnicodeQuestion::ask(UnmeantCodes::text({0x7B}), u"&Copy"_s, offerConfirm, nullptr),
             answer);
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
