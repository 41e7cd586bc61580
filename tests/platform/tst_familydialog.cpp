// SPDX-License-Identifier: GPL-3.0-or-later
// The family chooser on its own, driven by keys as a user types them.
#include "platform/forms/familydialog.h"
#include "platform/forms/screenfonts.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestFamilyDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAtTheFamily();
    void keys_data();
    void keys();
};

// Every family of the display is on offer, once, and the dialog starts at
// the family it is given, in the list and in the box.
void TestFamilyDialog::opensAtTheFamily()
{
    QStringList offered;
    QString current;
    QString box;
    QTimer user;
    user.setSingleShot(true);
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* list = dialog->findChild<QListWidget*>()) {
            for (int row = 0; row < list->count(); ++row)
                offered.append(list->item(row)->text());
            if (list->currentItem())
                current = list->currentItem()->text();
        }
        if (auto* edit = dialog->findChild<QLineEdit*>())
            box = edit->text();
        dialog->reject();
    });
    user.start(0);
    QString family = u"liberation serif"_s; // the case of the list wins
    QVERIFY(!FamilyDialog::execute(family, nullptr));
    QCOMPARE(family, u"liberation serif"_s);
    QCOMPARE(offered, screenFonts());
    QCOMPARE(current, u"Liberation Serif"_s);
    QCOMPARE(box, u"Liberation Serif"_s);
}

void TestFamilyDialog::keys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys"); // pressed after the typing
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("shown"); // the list's rows left showing, when few

    const QList<int> ret = {Qt::Key_Return};
    QTest::newRow("Return at once keeps the family it started at")
        << QString() << ret << true << u"DejaVu Sans"_s << QStringList();
    QTest::newRow("a whole name, in another case")
        << u"liberation mono"_s << ret << true << u"Liberation Mono"_s
        << QStringList{u"Liberation Mono"_s};
    QTest::newRow("the start of a name")
        << u"Liberation Se"_s << ret << true << u"Liberation Serif"_s
        << QStringList{u"Liberation Serif"_s};
    QTest::newRow("two foundries, one name")
        << u"Standard Symbols"_s << ret << true << u"Standard Symbols PS"_s
        << QStringList{u"Standard Symbols PS"_s};
    QTest::newRow("Down in the box picks the next family shown")
        << u"Liberation S"_s << QList<int>{Qt::Key_Down, Qt::Key_Return} << true
        << u"Liberation Sans Narrow"_s
        << QStringList{u"Liberation Sans"_s, u"Liberation Sans Narrow"_s, u"Liberation Serif"_s};
    QTest::newRow("Escape after typing leaves the family")
        << u"Liberation Mono"_s << QList<int>{Qt::Key_Escape} << false << u"DejaVu Sans"_s
        << QStringList{u"Liberation Mono"_s};
    QTest::newRow("no family matches: Return does nothing, Escape cancels")
        << u"No such family"_s << QList<int>{Qt::Key_Return, Qt::Key_Escape} << false
        << u"DejaVu Sans"_s << QStringList();
}

void TestFamilyDialog::keys()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(bool, ok);
    QFETCH(QString, family);
    QFETCH(QStringList, shown);

    QStringList left;
    QList<bool> openAfter;
    QTimer user;
    user.setSingleShot(true);
    connect(&user, &QTimer::timeout, this, [&] {
        QDialog* dialog = nullptr;
        const bool active = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isActiveWindow() && QApplication::focusWidget();
            },
            5000);
        if (!active) {
            if (dialog)
                dialog->reject();
            return;
        }
        QTest::keyClicks(QApplication::focusWidget(), typed);
        if (auto* list = dialog->findChild<QListWidget*>()) {
            for (int row = 0; row < list->count(); ++row) {
                if (!list->item(row)->isHidden())
                    left.append(list->item(row)->text());
            }
        }
        for (int key : keys) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            openAfter.append(dialog->isVisible());
        }
        if (dialog->isVisible())
            dialog->reject();
    });
    user.start(0);
    QString chosen = u"DejaVu Sans"_s;
    QCOMPARE(FamilyDialog::execute(chosen, nullptr), ok);
    QCOMPARE(chosen, family);
    // Only the last key ends the dialog.
    QList<bool> expectedOpen(keys.size(), true);
    expectedOpen.last() = false;
    QCOMPARE(openAfter, expectedOpen);
    if (typed.isEmpty())
        QCOMPARE(left, screenFonts());
    else
        QCOMPARE(left, shown);
}

QTEST_MAIN(TestFamilyDialog)
#include "tst_familydialog.moc"
