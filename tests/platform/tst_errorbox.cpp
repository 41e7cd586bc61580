// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/failure.h"
#include "platform/forms/errorbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestErrorBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void seamGetsTheFullText();
    void guardReportsAFailure();
    void guardRunsAHandlerThatSucceeds();
    void realBox();

private:
    QStringList m_shown;
};

void TestErrorBox::cleanup()
{
    ErrorBox::setHandler({});
    m_shown.clear();
}

void TestErrorBox::seamGetsTheFullText()
{
    ErrorBox::setHandler([this](const QString& text) { m_shown << text; });
    ErrorBox::show(u"Unable to write to kvt.ini"_s);
    QCOMPARE(m_shown, QStringList{u"Unable to write to kvt.ini."_s});
}

void TestErrorBox::guardReportsAFailure()
{
    ErrorBox::setHandler([this](const QString& text) { m_shown << text; });
    bool ranOn = false;
    ErrorBox::guard([&] {
        throw Failure(u"Unable to write to kvt.ini"_s);
        ranOn = true;
    });
    QVERIFY(!ranOn);
    QCOMPARE(m_shown, QStringList{u"Unable to write to kvt.ini."_s});
}

void TestErrorBox::guardRunsAHandlerThatSucceeds()
{
    ErrorBox::setHandler([this](const QString& text) { m_shown << text; });
    bool ran = false;
    ErrorBox::guard([&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(m_shown.isEmpty());
}

void TestErrorBox::realBox()
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    bool hasOk = false;
    // Looks for the box once it is open, inside its exec(), and closes it.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QMessageBox*>(w); found && found->isVisible())
                box = found;
        }
        if (!box)
            return;
        poll.stop();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        hasOk = box->button(QMessageBox::Ok) != nullptr;
        box->buttons().first()->click();
    });
    poll.start(10);
    ErrorBox::show(u"Unable to write to kvt.ini"_s);
    QCOMPARE(title, u"Orvalis 2.0"_s);
    QCOMPARE(ErrorBox::title(), u"Orvalis 2.0"_s);
    QCOMPARE(text, u"Unable to write to kvt.ini."_s);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(hasOk);
}

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
