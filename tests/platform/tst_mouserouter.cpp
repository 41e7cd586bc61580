// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse events through the real window path (QTest sends them to the window,
// Qt picks the widget and applies its grab): the left button captures, the
// others do not.
// Through the window, where Qt applies its grab, not straight to the widget.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/forms/mouserouter.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A button that writes down every press and release it receives.
class Recorder : public QPushButton {
public:
    using QPushButton::QPushButton;
    QStringList log;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        log.append(u"press "_s + name(e->button()));
        QPushButton::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        log.append(u"double "_s + name(e->button()));
        QPushButton::mouseDoubleClickEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        log.append(u"release "_s + name(e->button()));
        QPushButton::mouseReleaseEvent(e);
    }

private:
    static QString name(Qt::MouseButton b)
    {
        return b == Qt::LeftButton ? u"left"_s : b == Qt::RightButton ? u"right"_s : u"other"_s;
    }
};

} // namespace

class TestMouseRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void plainClickIsUntouched();
    void rightReleaseGoesUnderThePointer();
    void rightReleaseOutsideReachesNobody();
    void leftClickWhileRightIsHeld();
    void leftCaptureHoldsTheOtherButtons();
    void leftCaptureEndsWithTheLeftButton();
    void reroutedPressGivesTheFocus();

private:
    QPoint centre(QWidget* w) const { return w->rect().center(); }

    std::unique_ptr<QWidget> m_window;
    Recorder* m_a = nullptr;
    Recorder* m_b = nullptr;
    QLineEdit* m_edit = nullptr;
};

void TestMouseRouter::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 100);
    m_a = new Recorder(u"A"_s, m_window.get());
    m_a->setGeometry(10, 10, 60, 40);
    m_b = new Recorder(u"B"_s, m_window.get());
    m_b->setGeometry(100, 10, 60, 40);
    m_edit = new QLineEdit(m_window.get());
    m_edit->setGeometry(190, 10, 100, 30);
    new MouseRouter(m_window.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_a->setFocus();
}

void TestMouseRouter::cleanup()
{
    m_window.reset();
}

void TestMouseRouter::plainClickIsUntouched()
{
    QSignalSpy clicked(m_a, &QPushButton::clicked);
    QTest::mouseClick(m_a, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(m_a->log, QStringList({u"press left"_s, u"release left"_s}));
    QTest::mouseClick(m_a, Qt::RightButton);
    QCOMPARE(m_a->log.mid(2), QStringList({u"press right"_s, u"release right"_s}));
    QVERIFY(m_b->log.isEmpty());
}

void TestMouseRouter::rightReleaseGoesUnderThePointer()
{
    QTest::mousePress(m_a, Qt::RightButton, {}, centre(m_a));
    QTest::mouseMove(m_b, centre(m_b));
    QTest::mouseRelease(m_b, Qt::RightButton, {}, centre(m_b));
    QCOMPARE(m_a->log, QStringList(u"press right"_s));
    QCOMPARE(m_b->log, QStringList(u"release right"_s));
}

void TestMouseRouter::rightReleaseOutsideReachesNobody()
{
    QTest::mousePress(m_a, Qt::RightButton, {}, centre(m_a));
    QTest::mouseRelease(m_window.get(), Qt::RightButton, {}, QPoint(-30, 50));
    QCOMPARE(m_a->log, QStringList(u"press right"_s));
    QVERIFY(m_b->log.isEmpty());
    // The grab is over: the next click is an ordinary one.
    QSignalSpy clicked(m_b, &QPushButton::clicked);
    QTest::mouseClick(m_b, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void TestMouseRouter::leftClickWhileRightIsHeld()
{
    QSignalSpy clickedA(m_a, &QPushButton::clicked);
    QSignalSpy clickedB(m_b, &QPushButton::clicked);
    QTest::mousePress(m_a, Qt::RightButton, {}, centre(m_a));
    QTest::mousePress(m_b, Qt::LeftButton, {}, centre(m_b));
    QTest::mouseRelease(m_b, Qt::LeftButton, {}, centre(m_b));
    QCOMPARE(clickedB.size(), 1);
    QCOMPARE(clickedA.size(), 0);
    QCOMPARE(m_b->log, QStringList({u"press left"_s, u"release left"_s}));
    QTest::mouseRelease(m_a, Qt::RightButton, {}, centre(m_a));
    QCOMPARE(m_a->log, QStringList({u"press right"_s, u"release right"_s}));
}

// A left press captures like a Windows button: the right button pressed
// elsewhere while the left one is down goes to the captured control.
void TestMouseRouter::leftCaptureHoldsTheOtherButtons()
{
    QTest::mousePress(m_a, Qt::LeftButton, {}, centre(m_a));
    QTest::mousePress(m_b, Qt::RightButton, {}, centre(m_b));
    QTest::mouseRelease(m_b, Qt::RightButton, {}, centre(m_b));
    QTest::mouseRelease(m_b, Qt::LeftButton, {}, centre(m_b));
    QCOMPARE(m_a->log, QStringList({u"press left"_s, u"press right"_s, u"release right"_s,
                                    u"release left"_s}));
    QVERIFY(m_b->log.isEmpty());
}

void TestMouseRouter::leftCaptureEndsWithTheLeftButton()
{
    QSignalSpy clickedA(m_a, &QPushButton::clicked);
    QSignalSpy clickedB(m_b, &QPushButton::clicked);
    QTest::mousePress(m_a, Qt::RightButton, {}, centre(m_a));
    QTest::mousePress(m_b, Qt::LeftButton, {}, centre(m_b));
    QTest::mouseMove(m_a, centre(m_a));
    QTest::mouseRelease(m_a, Qt::LeftButton, {}, centre(m_a)); // captured by B, off B
    QCOMPARE(m_b->log, QStringList({u"press left"_s, u"release left"_s}));
    QCOMPARE(clickedB.size(), 0);
    QCOMPARE(clickedA.size(), 0);
    QTest::mouseRelease(m_b, Qt::RightButton, {}, centre(m_b)); // no capture any more
    QCOMPARE(m_b->log.last(), u"release right"_s);
    QCOMPARE(m_a->log, QStringList(u"press right"_s));
}

void TestMouseRouter::reroutedPressGivesTheFocus()
{
    QTest::mousePress(m_a, Qt::RightButton, {}, centre(m_a));
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, centre(m_edit));
    QCOMPARE(QApplication::focusWidget(), m_edit);
    QTest::mouseRelease(m_a, Qt::RightButton, {}, centre(m_a));
}

QTEST_MAIN(TestMouseRouter)
#include "tst_mouserouter.moc"
