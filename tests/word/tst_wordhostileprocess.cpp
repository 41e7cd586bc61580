// SPDX-License-Identifier: GPL-3.0-or-later
// The companion program itself against clients that flood it, with no office
// to carry anything out: the office it is told to start does not exist, so
// every command fails at once. It keeps answering everyone, forgets the
// clients that leave, and a stop signal still ends it cleanly, with a goodbye
// to every conversation left.
#include "busorder.h"
#include "notingserver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace wordtest;

namespace {

// How many calls had each outcome.
QMap<QString, int> tally(const QList<QDBusPendingCall>& calls)
{
    QMap<QString, int> counts;
    for (const QDBusPendingCall& call : calls)
        ++counts[Client::outcome(call)];
    return counts;
}

} // namespace

class Goodbyes : public QObject {
    Q_OBJECT
public:
    QList<qulonglong> conversations;
    bool nameReleased = false;
    // A goodbye after the name went would reach nobody who asked for it.
    bool lateGoodbye = false;
public Q_SLOTS:
    void disconnected(qulonglong conversation)
    {
        lateGoodbye = lateGoodbye || nameReleased;
        conversations << conversation;
    }
};

class TestWordHostileProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void survivesAFloodAndStopsCleanly();
};

void TestWordHostileProcess::survivesAFloodAndStopsCleanly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess word;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every command would say that there is no office.
    env.insert(u"QT_LOGGING_RULES"_s, u"orvalis.word.office=false"_s);
    word.setProcessEnvironment(env);
    word.setProcessChannelMode(QProcess::ForwardedChannels);
    word.start(QStringLiteral(ORVALIS_WORD),
               {u"--office"_s, dir.filePath(u"no-such-office"_s), u"--profile"_s,
                QUrl::fromLocalFile(dir.filePath(u"profile"_s)).toString()});
    QVERIFY(word.waitForStarted());
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QVERIFY(
        QTest::qWaitFor([bus] { return bus->isServiceRegistered(serviceName).value(); }, 10000));

    Client client(u"well-behaved"_s);
    Goodbyes goodbyes;
    QVERIFY(client.bus().connect(QString(), objectPath, interfaceName, u"Disconnected"_s, &goodbyes,
                                 SLOT(disconnected(qulonglong))));
    QDBusServiceWatcher release(serviceName, client.bus(),
                                QDBusServiceWatcher::WatchForUnregistration);
    connect(&release, &QDBusServiceWatcher::serviceUnregistered, &goodbyes,
            [&goodbyes] { goodbyes.nameReleased = true; });
    QVERIFY(busorder::subscriptionsInPlace(client.bus()));
    QList<qulonglong> ours{client.connect()};
    QVERIFY(ours.first() != 0);

    // One client asks for more conversations than it may have, sends what a
    // transaction cannot be, the largest array the bus carries and commands
    // that the missing office fails, and ends what is not its own.
    {
        Client hostile(u"hostile"_s);
        QList<QDBusPendingCall> connects;
        for (int i = 0; i < 1100; ++i)
            connects << hostile.connectCall();
        QCOMPARE(tally(connects), (QMap<QString, int>{{done, 1000}, {refused, 100}}));
        const qulonglong theirs = QDBusPendingReply<qulonglong>(connects.first()).value();
        QList<QDBusPendingCall> executes;
        executes << hostile.execute(theirs, QByteArray(64 * 1024 * 1024, '['));
        for (int i = 0; i < 10; ++i)
            executes << hostile.execute(theirs, QByteArray(1024 * 1024, ']'));
        for (int i = 0; i < 2000; ++i)
            executes << hostile.execute(theirs, transaction("[Shell \"rm\"]"));
        for (int i = 0; i < 100; ++i)
            executes << hostile.execute(theirs, transaction("[EditPaste]"));
        QList<QDBusPendingCall> disconnects;
        for (qulonglong id : {qulonglong(0), ours.first(), qulonglong(1u << 31)})
            disconnects << hostile.disconnect(id);
        QCOMPARE(tally(executes), (QMap<QString, int>{{notProcessed, int(executes.size())}}));
        QCOMPARE(tally(disconnects), (QMap<QString, int>{{done, 3}}));
    }
    // Others open conversations and are gone before the answers.
    for (int c = 0; c < 20; ++c) {
        Client hit(u"hit and run %1"_s.arg(c));
        for (int i = 0; i < 100; ++i)
            hit.connectCall();
        hit.execute(1, transaction("[EditPaste]"));
    }

    // Still served: the command reaches the office that is not there.
    ours << client.connect() << client.connect();
    QVERIFY(!ours.contains(0));
    QCOMPARE(Client::outcome(client.execute(ours.first(), transaction("[Font \"Arial\",10]"))),
             notProcessed);
    QCOMPARE(word.state(), QProcess::Running);

    // Only the well-behaved client's conversations are left to say goodbye to.
    word.terminate();
    QVERIFY2(word.waitForFinished(10000), "the companion did not stop");
    QCOMPARE(word.exitStatus(), QProcess::NormalExit);
    QCOMPARE(word.exitCode(), 0);
    QTRY_VERIFY(goodbyes.nameReleased);
    QCOMPARE(goodbyes.conversations, ours);
    QVERIFY(!goodbyes.lateGoodbye);
}

QTEST_GUILESS_MAIN(TestWordHostileProcess)
#include "tst_wordhostileprocess.moc"
