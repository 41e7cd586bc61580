// SPDX-License-Identifier: GPL-3.0-or-later
// The reaper that the office tests run under: whatever the test leaves
// behind, detached into a session of its own as an office is, is ended when
// the test ends and when the reaper itself is killed (as ctest kills a test on
// its timeout), and the test's exit status comes through.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A zombie still has its folder: the guard reaps what it kills.
bool exists(pid_t pid)
{
    return QFile::exists(u"/proc/%1"_s.arg(pid));
}

pid_t readPid(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

} // namespace

class tst_Reaper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leftovers_data();
    void leftovers();
};

void tst_Reaper::leftovers_data()
{
    QTest::addColumn<QString>("script"); // after starting the detached process
    QTest::addColumn<bool>("killReaper");
    QTest::addColumn<int>("exitCode"); // when not killed

    QTest::newRow("the test ends") << u"exit 3"_s << false << 3;
    QTest::newRow("the test dies of a signal") << u"kill -9 $$"_s << false << 128 + SIGKILL;
    QTest::newRow("the reaper is killed, as on a timeout") << u"sleep 300"_s << true << 0;
}

void tst_Reaper::leftovers()
{
    QFETCH(QString, script);
    QFETCH(bool, killReaper);
    QFETCH(int, exitCode);

    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(u"detached"_s);
    QProcess reaper;
    reaper.start(QStringLiteral(ORVALIS_REAPER),
                 {u"sh"_s, u"-c"_s,
                  u"setsid sleep 300 </dev/null >/dev/null 2>&1 & echo $! > '%1.new'; "
                  "mv '%1.new' '%1'; "_s.arg(pidFile) +
                      script});
    QVERIFY(reaper.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, 10000));
    const pid_t detached = readPid(pidFile);
    QVERIFY(detached > 0);

    if (killReaper) {
        QVERIFY(exists(detached));
        ::kill(static_cast<pid_t>(reaper.processId()), SIGKILL);
        QVERIFY(reaper.waitForFinished(10000));
    } else {
        QVERIFY(reaper.waitForFinished(10000));
        QCOMPARE(reaper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(reaper.exitCode(), exitCode);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!exists(detached), 10000);
}

QTEST_GUILESS_MAIN(tst_Reaper)
#include "tst_reaper.moc"
