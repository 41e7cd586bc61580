// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/activation.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// QTest::qWaitForWindowActive would not do: a window counts as active in Qt
// while one of its dialogs is.
bool becomesActive(QWidget& window)
{
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

bool activate(QWidget& window)
{
    window.activateWindow();
    return becomesActive(window);
}

// Closes the dialog from inside its exec(), once the event loop runs.
void closeSoon(QDialog& dialog)
{
    QTimer::singleShot(0, &dialog, &QDialog::accept);
}

} // namespace

class TestActivation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void mainWindowRunsOncePerRun();
    void modalDialogRunsOnEachOpening();
    void focusReturnsToItsControl();
    void windowsOfTheirOwnTakeTurns();
    void closedDialogIsNotActivatedLate();

private:
    int m_mainRuns = 0;
    int m_dialogRuns = 0;
};

void TestActivation::init()
{
    ActivationRecord::instance().reset();
    m_mainRuns = 0;
    m_dialogRuns = 0;
}

void TestActivation::mainWindowRunsOncePerRun()
{
    QWidget main;
    ActivationRecord::instance().setHandler(&main, [this] { ++m_mainRuns; });
    QDialog dialog(&main);
    ActivationRecord::instance().setHandler(&dialog, [this] { ++m_dialogRuns; });

    main.show();
    QVERIFY(activate(main));
    QCOMPARE(m_mainRuns, 1);
    QCOMPARE(ActivationRecord::instance().current(), &main);

    closeSoon(dialog);
    QCOMPARE(ActivationRecord::instance().showModal(&dialog), int(QDialog::Accepted));
    QCOMPARE(ActivationRecord::instance().current(), &main);
    QVERIFY(becomesActive(main));
    QCOMPARE(m_mainRuns, 1);

    // Another program takes the focus and gives it back.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&main, &deactivate);
    QEvent activateAgain(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&main, &activateAgain);
    QCOMPARE(m_mainRuns, 1);

    // A window that is not one of the program's (a font dialog, a message
    // box) comes and goes.
    QWidget foreign;
    foreign.show();
    QVERIFY(activate(foreign));
    QVERIFY(activate(main));
    QCOMPARE(m_mainRuns, 1);

    // Minimised and restored.
    main.showMinimized();
    main.showNormal();
    QVERIFY(activate(main));
    QCOMPARE(m_mainRuns, 1);
}

void TestActivation::modalDialogRunsOnEachOpening()
{
    QWidget main;
    ActivationRecord::instance().setHandler(&main, [this] { ++m_mainRuns; });
    QDialog dialog(&main);
    QWidget* recordInHandler = nullptr;
    bool shownInHandler = false;
    ActivationRecord::instance().setHandler(&dialog, [&] {
        ++m_dialogRuns;
        recordInHandler = ActivationRecord::instance().current();
        shownInHandler = dialog.isVisible();
    });
    main.show();
    QVERIFY(activate(main));

    for (int opening = 1; opening <= 3; ++opening) {
        // This time the window system activates the dialog before it closes.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QVERIFY(activate(dialog));
            dialog.reject();
        });
        QCOMPARE(ActivationRecord::instance().showModal(&dialog), int(QDialog::Rejected));
        QCOMPARE(m_dialogRuns, opening);
        QCOMPARE(recordInHandler, &dialog);
        QVERIFY(shownInHandler);
        QVERIFY(becomesActive(main));
    }
    QCOMPARE(m_mainRuns, 1);
}

void TestActivation::focusReturnsToItsControl()
{
    QWidget main;
    auto* layout = new QVBoxLayout(&main);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    ActivationRecord::instance().setHandler(&main, [this] { ++m_mainRuns; });
    main.show();
    QVERIFY(activate(main));
    second->setFocus();

    QDialog dialog(&main);
    closeSoon(dialog);
    ActivationRecord::instance().showModal(&dialog);
    QVERIFY(becomesActive(main));
    QCOMPARE(QApplication::focusWidget(), second);
    QCOMPARE(m_mainRuns, 1);
}

// Windows that are not modal take the record from each other, so each runs its
// handler whenever the focus comes back to it from the other.
void TestActivation::windowsOfTheirOwnTakeTurns()
{
    QWidget a;
    QWidget b;
    int aRuns = 0;
    int bRuns = 0;
    ActivationRecord::instance().setHandler(&a, [&] { ++aRuns; });
    ActivationRecord::instance().setHandler(&b, [&] { ++bRuns; });
    a.show();
    QVERIFY(activate(a));
    b.show();
    QVERIFY(activate(b));
    QVERIFY(activate(a));
    QCOMPARE(aRuns, 2);
    QCOMPARE(bRuns, 1);
}

void TestActivation::closedDialogIsNotActivatedLate()
{
    QWidget main;
    ActivationRecord::instance().setHandler(&main, [this] { ++m_mainRuns; });
    QDialog dialog(&main);
    ActivationRecord::instance().setHandler(&dialog, [this] { ++m_dialogRuns; });
    main.show();
    QVERIFY(activate(main));
    closeSoon(dialog);
    ActivationRecord::instance().showModal(&dialog);
    QCOMPARE(m_dialogRuns, 1);

    QEvent late(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&dialog, &late);
    QCOMPARE(m_dialogRuns, 1);
    QCOMPARE(ActivationRecord::instance().current(), &main);
    QVERIFY(becomesActive(main));
    QCOMPARE(m_mainRuns, 1);
}

QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
