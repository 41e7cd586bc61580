// SPDX-License-Identifier: GPL-3.0-or-later
// The companion program's life on the session bus, without an office: it
// ends when its bus goes away (the session ended), since nobody can reach it
// any more.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWordProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsWithItsBus();
};

void TestWordProcess::endsWithItsBus()
{
    QProcess daemon;
    daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(daemon.waitForStarted());
    QVERIFY(QTest::qWaitFor([&daemon] { return daemon.canReadLine(); }, 10000));
    const QString address = QString::fromLocal8Bit(daemon.readLine()).trimmed();

    QProcess word;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
    word.setProcessEnvironment(env);
    word.setProcessChannelMode(QProcess::ForwardedChannels);
    word.start(QStringLiteral(ORVALIS_WORD), {u"--office"_s, u"/bin/false"_s});
    QVERIFY(word.waitForStarted());
    {
        // Serving before the bus goes.
        QDBusConnection bus = QDBusConnection::connectToBus(address, u"probe"_s);
        QVERIFY(QTest::qWaitFor(
            [&bus] {
                return bus.interface()->isServiceRegistered(u"org.orvalis.DDE.Winword"_s).value();
            },
            10000));
        QDBusConnection::disconnectFromBus(u"probe"_s);
    }
    daemon.kill();
    QVERIFY(daemon.waitForFinished());
    QVERIFY2(word.waitForFinished(10000), "the companion outlived its bus");
    QCOMPARE(word.exitStatus(), QProcess::NormalExit);
    QCOMPARE(word.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestWordProcess)
#include "tst_wordprocess.moc"
