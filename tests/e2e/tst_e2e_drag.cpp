// SPDX-License-Identifier: GPL-3.0-or-later
// Text dragged out of the phrase box into another program's window, the way a
// user drags it: the button held over the selection, the pointer moved over
// in steps, released there. The next clicks and keys must reach the phrase
// box as after any other drag. This test is the other program: its text box
// is the drop target.
#include "xdotool.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Client coordinates (the 607 x 419 area below the menu bar).
constexpr QPoint PhraseText{24, 316}; // on the first characters of the phrase
// Below the text: a click there puts the caret at its end. Two clicks in a
// row go to the two points, so that the second is never a double click.
constexpr QPoint PhraseBox{300, 360};
constexpr QPoint PhraseBoxFurther{500, 390};

constexpr int Settle = 80;
constexpr int Rounds = 3;

using e2e::xdotool;

// Counts the drags that enter a widget, wherever they come from.
class DragCounter : public QObject {
public:
    int entered = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter)
            ++entered;
        return false;
    }
};

} // namespace

class TestEndToEndDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void typingAfterADropIntoAnotherProgram();

private:
    void moveTo(QPoint client);
    void clickAt(QPoint client);
    void keys(const QString& action, const QStringList& names);
    void dragSelectionTo(QPoint global);

    QTemporaryDir m_config;
    QProcess m_program;
    std::unique_ptr<QTextEdit> m_target;
    DragCounter m_drags;
    QString m_window;
    int m_clientTop = 0;
};

void TestEndToEndDrag::initTestCase()
{
    // A modifier left down on this server would turn the typing into
    // shortcuts.
    xdotool({u"keyup"_s, u"alt"_s, u"ctrl"_s, u"shift"_s});

    // To the right of the main window, which is centred on the 1024 x 768
    // screen (x 208 to 815).
    m_target = std::make_unique<QTextEdit>();
    m_target->setWindowTitle(u"Drop target"_s);
    m_target->setAcceptRichText(false);
    m_target->setGeometry(830, 40, 180, 150);
    m_target->viewport()->installEventFilter(&m_drags);
    m_target->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_target.get()));

    QVERIFY(m_config.isValid());
    QVERIFY(e2e::startProgram(m_program, m_config.path()));
    const e2e::MainWindow window = e2e::findMainWindow();
    QVERIFY2(!window.id.isEmpty(), "the main window did not appear");
    QCOMPARE(window.width, 607);
    m_window = window.id;
    m_clientTop = window.clientTop();
    xdotool({u"windowfocus"_s, u"--sync"_s, m_window});
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getwindowfocus"_s}), m_window, 5000);
}

void TestEndToEndDrag::cleanupTestCase()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

void TestEndToEndDrag::moveTo(QPoint client)
{
    xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(client.x()),
             QString::number(m_clientTop + client.y())});
    QTest::qWait(Settle);
}

void TestEndToEndDrag::clickAt(QPoint client)
{
    moveTo(client);
    xdotool({u"click"_s, u"1"_s});
    QTest::qWait(Settle);
}

void TestEndToEndDrag::keys(const QString& action, const QStringList& names)
{
    xdotool(QStringList{action} + names);
    QTest::qWait(Settle);
}

// Pressed on the selection, moved to the screen point in six steps (each
// answered by the target before the next), released there.
void TestEndToEndDrag::dragSelectionTo(QPoint global)
{
    moveTo(PhraseText);
    xdotool({u"mousedown"_s, u"1"_s});
    QTest::qWait(Settle);
    const QString where = xdotool({u"getmouselocation"_s, u"--shell"_s});
    const QPoint from(where.section(u"X="_s, 1).section(u'\n', 0, 0).toInt(),
                      where.section(u"Y="_s, 1).section(u'\n', 0, 0).toInt());
    constexpr int Steps = 6;
    for (int step = 1; step <= Steps; ++step) {
        const QPoint at = from + (global - from) * step / Steps;
        xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(Settle);
    }
    xdotool({u"mouseup"_s, u"1"_s});
    QTest::qWait(Settle);
}

// After a drop into another program the release never reaches the phrase
// box, and Qt's auto-scroll starts a second drag of its own (of the empty
// selection) while the pointer still rests over the target, as a user's does;
// the next click ends it. That click must be the only one spent: "12" typed
// after it and "34" after the next click both reach the phrase.
void TestEndToEndDrag::typingAfterADropIntoAnotherProgram()
{
    const QPoint drop = m_target->viewport()->mapToGlobal(m_target->viewport()->rect().center());
    for (int round = 0; round < Rounds; ++round) {
        m_target->clear();
        m_drags.entered = 0;
        QGuiApplication::clipboard()->setText(u"nothing copied"_s);

        clickAt(PhraseBox);
        keys(u"key"_s, {u"ctrl+a"_s, u"BackSpace"_s});
        keys(u"type"_s, {u"abcdef"_s});
        keys(u"key"_s, {u"ctrl+a"_s});
        dragSelectionTo(drop);
        QTRY_COMPARE_WITH_TIMEOUT(m_target->toPlainText(), u"abcdef"_s, 5000);
        // The pointer stays on the target until Qt's second drag has entered
        // it (a Qt that starts none leaves it there for the deadline).
        const QDeadlineTimer deadline(3000);
        while (m_drags.entered < 2 && !deadline.hasExpired())
            QTest::qWait(20);

        clickAt(PhraseBox);
        keys(u"type"_s, {u"12"_s});
        clickAt(PhraseBoxFurther);
        keys(u"type"_s, {u"34"_s});
        keys(u"key"_s, {u"ctrl+a"_s, u"ctrl+c"_s});
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), u"1234"_s, 5000);
    }
}

QTEST_MAIN(TestEndToEndDrag)
#include "tst_e2e_drag.moc"
