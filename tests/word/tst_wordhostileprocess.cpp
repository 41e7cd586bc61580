// The companion program itself against clients that flood it, with no office
// to carry anything out: the office it is told to start does not exist, so
// every command fails at once. It keeps answering everyone, forgets the
// clients that leave, and a stop signal still ends it cleanly, with a goodbye
// to every conversation left.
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

namespace {

const QString serviceName = u"org.orvalis.DDE.Winword"_s;
const QString objectPath = u"/org/orvalis/DDE"_s;
const QString interfaceName = u"org.orvalis.DDE.Server"_s;
const QString done = u"done"_s;
const QString notProcessed = u"org.orvalis.DDE.Error.NotProcessed"_s;
const QString refused = u"org.orvalis.DDE.Error.Refused"_s;

bool finish(const QDBusPendingCall& call)
{
    if (call.isFinished())
        return true;
    QDBusPendingCallWatcher watcher(call);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return call.isFinished();
}

QString outcome(const QDBusPendingCall& call)
{
    if (!finish(call))
        return u"no answer"_s;
    return call.isError() ? call.error().name() : done;
}

// How many calls had each outcome.
QMap<QString, int> tally(const QList<QDBusPendingCall>& calls)
{
    QMap<QString, int> counts;
    for (const QDBusPendingCall& call : calls)
        ++counts[outcome(call)];
    return counts;
}

QByteArray transaction(const QByteArray& command)
{
    return command + '\0';
}

// A client on a bus connection of its own.
class Client {
public:
    explicit Client(const QString& name)
        : m_name(name), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~Client() { leave(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    QDBusConnection& bus() { return m_bus; }

    // The connection closes with its last handle.
    void leave()
    {
        if (m_name.isEmpty())
            return;
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_name);
        m_name.clear();
    }

    QDBusPendingCall call(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
        message.setArguments(arguments);
        return m_bus.asyncCall(message);
    }
    QDBusPendingCall connectCall() { return call(u"Connect"_s, {QString()}); }
    qulonglong connect()
    {
        QDBusPendingReply<qulonglong> reply = connectCall();
        if (!finish(reply) || reply.isError())
            return 0;
        return reply.value();
    }
    QDBusPendingCall execute(qulonglong conversation, const QByteArray& data)
    {
        return call(u"Execute"_s, {QVariant::fromValue(conversation), data});
    }
    QDBusPendingCall disconnect(qulonglong conversation)
    {
        return call(u"Disconnect"_s, {QVariant::fromValue(conversation)});
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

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
    QCOMPARE(outcome(client.execute(ours.first(), transaction("[Font \"Arial\",10]"))),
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
