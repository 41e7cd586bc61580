// SPDX-License-Identifier: GPL-3.0-or-later
// One keyboard per session, on X11 with a window manager (openbox): a later
// start brings the keyboard that runs back (un-minimised, in front, active)
// and ends at once with status 0, having written no settings; with
// --new-instance a second keyboard opens. Closing the window other than by
// Exit still writes nothing.
#include "xdotool.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

using e2e::xdotool;

namespace {

const QString Title = u"^Orvalis 2.0$"_s;

QStringList visibleKeyboards()
{
    return xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, Title})
        .split(u'\n', Qt::SkipEmptyParts);
}

// The window manager's state of the window (_NET_WM_STATE).
QString windowState(const QString& id)
{
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, id, u"_NET_WM_STATE"_s});
    if (!xprop.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
}

} // namespace

class TestEndToEndInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void laterStartBringsTheFirstBack_data();
    void laterStartBringsTheFirstBack();
    void newInstanceOpensAnother();

private:
    QProcess m_windowManager;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QProcess> m_first;
    std::unique_ptr<QProcess> m_later;
};

void TestEndToEndInstance::initTestCase()
{
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start(u"openbox"_s, {u"--sm-disable"_s});
    QVERIFY(m_windowManager.waitForStarted());
    // The manager is up once it names itself on the root window.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            QProcess xprop;
            xprop.start(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
            return xprop.waitForFinished(10000) &&
                   xprop.readAllStandardOutput().contains("window id");
        }(),
        10000);
}

void TestEndToEndInstance::cleanupTestCase()
{
    m_windowManager.terminate();
    if (!m_windowManager.waitForFinished(5000)) {
        m_windowManager.kill();
        m_windowManager.waitForFinished(5000);
    }
}

void TestEndToEndInstance::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
}

void TestEndToEndInstance::cleanup()
{
    for (auto* process : {m_first.get(), m_later.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    m_first.reset();
    m_later.reset();
    m_config.reset();
}

void TestEndToEndInstance::laterStartBringsTheFirstBack_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("the first minimised") << u"minimised"_s;
    QTest::newRow("the first behind another window") << u"behind"_s;
    QTest::newRow("the first in front") << u"in front"_s;
}

void TestEndToEndInstance::laterStartBringsTheFirstBack()
{
    QFETCH(QString, before);
    m_first = std::make_unique<QProcess>();
    QVERIFY(e2e::startProgram(*m_first, m_config->path()));
    const e2e::MainWindow window = e2e::findMainWindow();
    QVERIFY2(!window.id.isEmpty(), "the main window did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getactivewindow"_s}), window.id, 10000);

    QWidget other;
    if (before == u"minimised"_s) {
        xdotool({u"windowminimize"_s, u"--sync"_s, window.id});
        QTRY_VERIFY_WITH_TIMEOUT(visibleKeyboards().isEmpty(), 10000);
        QVERIFY(windowState(window.id).contains(u"_NET_WM_STATE_HIDDEN"_s));
    } else if (before == u"behind"_s) {
        other.setWindowTitle(u"Another program"_s);
        other.setGeometry(0, 0, 1024, 768);
        other.show();
        const QString otherId = QString::number(other.winId());
        QTRY_VERIFY_WITH_TIMEOUT(QTest::qWaitForWindowExposed(&other), 10000);
        xdotool({u"windowactivate"_s, u"--sync"_s, otherId});
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getactivewindow"_s}), otherId, 10000);
    }

    m_later = std::make_unique<QProcess>();
    m_later->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(e2e::startProgram(*m_later, m_config->path()));
    QTRY_COMPARE_WITH_TIMEOUT(m_later->state(), QProcess::NotRunning, 20000);
    QCOMPARE(m_later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_later->exitCode(), 0);

    // Active for the window manager, and with the input focus.
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getactivewindow"_s}), window.id, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getwindowfocus"_s}), window.id, 10000);
    QCOMPARE(visibleKeyboards(), QStringList{window.id});
    QVERIFY(!windowState(window.id).contains(u"_NET_WM_STATE_HIDDEN"_s));
    QCOMPARE(m_first->state(), QProcess::Running);
    // Neither start wrote settings; closing by the window manager (Alt+F4)
    // writes none either.
    QVERIFY(!QFile::exists(m_config->filePath(u"orvalis/kvt.ini"_s)));
    xdotool({u"key"_s, u"alt+F4"_s});
    QTRY_COMPARE_WITH_TIMEOUT(m_first->state(), QProcess::NotRunning, 10000);
    QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_first->exitCode(), 0);
    QVERIFY(!QFile::exists(m_config->filePath(u"orvalis/kvt.ini"_s)));
}

void TestEndToEndInstance::newInstanceOpensAnother()
{
    m_first = std::make_unique<QProcess>();
    QVERIFY(e2e::startProgram(*m_first, m_config->path()));
    const e2e::MainWindow window = e2e::findMainWindow();
    QVERIFY2(!window.id.isEmpty(), "the main window did not appear");

    m_later = std::make_unique<QProcess>();
    m_later->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(e2e::startProgram(*m_later, m_config->path(), u"/bin/false"_s, {u"--new-instance"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(visibleKeyboards().size(), 2, 20000);
    QCOMPARE(m_first->state(), QProcess::Running);
    QCOMPARE(m_later->state(), QProcess::Running);
}

QTEST_MAIN(TestEndToEndInstance)
#include "tst_e2e_instance.moc"
