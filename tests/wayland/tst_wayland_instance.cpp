// SPDX-License-Identifier: GPL-3.0-or-later
// One keyboard per session on weston: after an export has minimised the
// native keyboard (weston hides it and lists it nowhere), starting the
// program again brings that window back, shown normal and in front, and the
// later start ends at once with status 0 having written no settings. weston
// has no activation protocol: the keyboard maps its window afresh. A start
// after that finds the same keyboard again.
#include "westonsession.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWaylandInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterStartBringsBackTheMinimised();
};

void TestWaylandInstance::laterStartBringsBackTheMinimised()
{
    wayland::WestonSession session;
    QString why;
    if (!session.start(&why))
        QSKIP(qPrintable(u"weston cannot start here: "_s + why));
    QVERIFY2(session.startSessionBus(), "no session bus for the desktop");

    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(u"bin"_s)));
    QVERIFY(QFile::link(u"/bin/false"_s, config.filePath(u"bin/word"_s)));
    QProcessEnvironment env = session.clientEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    env.insert(u"PATH"_s, config.filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ORVALIS_BINARY), {});
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(5000);
    });

    const QString title = u"Orvalis 2.0"_s;
    const std::optional<wayland::View> shown = session.waitForView(title, 20000);
    QVERIFY2(shown, "the main window did not appear");
    QCOMPARE(shown->pid, static_cast<pid_t>(program.processId()));
    QVERIFY(session.bringToFront(title));
    const QPoint client = wayland::clientArea(*shown, false).topLeft();
    session.click(client + QPoint(70 + 20, 93 + 20)); // q
    session.click(client + QPoint(8 + 16, 5 + 16));   // Export
    QVERIFY(QTest::qWaitFor([&] { return !session.view(title).has_value(); }, 10000));

    for (int start = 1; start <= 2; ++start) {
        QProcess later;
        later.setProcessEnvironment(env);
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        later.start(QStringLiteral(ORVALIS_BINARY), {});
        QVERIFY(later.waitForStarted());
        QVERIFY(later.waitForFinished(20000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);

        // Back, in front, and still the first program's window.
        std::optional<wayland::View> back;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QList<wayland::View> all = session.views();
                         if (all.isEmpty() || all.constFirst().title != title)
                             return false;
                         back = all.constFirst();
                         return true;
                     },
                     10000),
                 qPrintable(u"the window did not come back in front (start %1)"_s.arg(start)));
        QCOMPARE(back->pid, static_cast<pid_t>(program.processId()));
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(!QFile::exists(config.filePath(u"orvalis/kvt.ini"_s)));
    }
}

QTEST_GUILESS_MAIN(TestWaylandInstance)
#include "tst_wayland_instance.moc"
