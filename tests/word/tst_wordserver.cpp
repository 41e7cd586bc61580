// SPDX-License-Identifier: GPL-3.0-or-later
// The companion's side of the conversation, against a word processor that only
// notes what it is asked to do. Clients are bus connections of their own in
// this process, so every call goes through the bus daemon.
#include "busorder.h"
#include "notingserver.h"
#include "platform/conversation/ddenames.h"
#include "word/wordserver.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingReply>
#include <QMutex>
#include <QSemaphore>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace wordtest;

class SignalLog : public QObject {
    Q_OBJECT
public:
    QStringList events;
public Q_SLOTS:
    void disconnected(qulonglong conversation) { events << u"Disconnected %1"_s.arg(conversation); }
};

class TestWordServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void commandsReachTheWordProcessor_data();
    void commandsReachTheWordProcessor();
    void refusesWhatItCannotParse_data();
    void refusesWhatItCannotParse();
    void aFailedCommandIsNotProcessed();
    void commandsOfOneConversationKeepTheirOrder();
    void topics_data();
    void topics();
    void conversationsBelongToTheirClient();
    void theBusStaysFreeWhileACommandRuns();
    void aClientThatLeavesEndsItsConversations();
    void stopSaysGoodbyeToEveryConversation();
    void aSecondCompanionFindsTheNameTaken();
    void servesTheInterfaceThatDdeNamesNames();

private:
    NotingServer m_served;
};

void TestWordServer::init()
{
    QCOMPARE(m_served.start(), WordServer::Start::Serving);
}

void TestWordServer::cleanup()
{
    m_served.stop();
}

void TestWordServer::commandsReachTheWordProcessor_data()
{
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("an export") << QList<QByteArray>{"[Font \"System\",12]", "[EditPaste]",
                                                    "[Font \"Arial\",10]"}
                               << QStringList{u"font System 12"_s, u"paste System 12"_s,
                                              u"font Arial 10"_s};
    QTest::newRow("a size that is no number")
        << QList<QByteArray>{"[Font \"System\",abc]", "[EditPaste]"}
        << QStringList{u"font System -"_s, u"paste System -"_s};
    QTest::newRow("a paste before any font")
        << QList<QByteArray>{"[EditPaste]"} << QStringList{u"paste -"_s};
    QTest::newRow("the last font before the paste counts")
        << QList<QByteArray>{"[Font \"A\",8]", "[Font \"B\",9]", "[EditPaste]"}
        << QStringList{u"font A 8"_s, u"font B 9"_s, u"paste B 9"_s};
    QTest::newRow("a name in Windows-1252") << QList<QByteArray>{"[Font \"Caf\xe9 \x80\",9.5]"}
                                            << QStringList{u"font Caf\u00e9 \u20ac 9.5"_s};
    QTest::newRow("three statements in one transaction")
        << QList<QByteArray>{"[Font \"S\",12][EditPaste][Font \"A\",10]"}
        << QStringList{u"font S 12"_s, u"paste S 12"_s, u"font A 10"_s};
}

void TestWordServer::commandsReachTheWordProcessor()
{
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QStringList, expected);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QVERIFY(conversation != 0);
    QList<QDBusPendingCall> calls;
    for (const QByteArray& command : commands)
        calls << client.execute(conversation, transaction(command));
    for (const QDBusPendingCall& call : calls)
        QCOMPARE(Client::outcome(call), u"done"_s);
    QCOMPARE(m_served.journal.taken(), QStringList(u"prepare"_s) + expected);
}

void TestWordServer::refusesWhatItCannotParse_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("unknown command") << transaction("[FileSaveAs .Name = \"/tmp/x\"]");
    QTest::newRow("malformed font command") << transaction("[Font \"System,12]");
    QTest::newRow("no zero byte") << QByteArray("[EditPaste]");
    QTest::newRow("two zero bytes") << QByteArray("[EditPaste]\0\0", 13);
    QTest::newRow("a zero byte inside") << QByteArray("[EditPaste]\0[EditPaste]\0", 24);
    QTest::newRow("no data") << QByteArray();
    QTest::newRow("a zero byte only") << QByteArray(1, '\0');
    QTest::newRow("longer than any command")
        << transaction("[Font \"" + QByteArray(5000, 'a') + "\",12]");
    QTest::newRow("a good statement with a bad one") << transaction("[EditPaste][FileExit]");
}

void TestWordServer::refusesWhatItCannotParse()
{
    QFETCH(QByteArray, data);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(Client::outcome(client.execute(conversation, data)),
             u"org.orvalis.DDE.Error.NotProcessed"_s);
    // A good command after it still goes through, and nothing else did.
    QCOMPARE(Client::outcome(client.execute(conversation, transaction("[EditPaste]"))), u"done"_s);
    QCOMPARE(m_served.journal.taken(), (QStringList{u"prepare"_s, u"paste -"_s}));
}

void TestWordServer::aFailedCommandIsNotProcessed()
{
    m_served.journal.pasteSucceeds = false;
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(
        Client::outcome(client.execute(conversation, transaction("[EditPaste][Font \"A\",1]"))),
        u"org.orvalis.DDE.Error.NotProcessed"_s);
    // What follows a failed statement is not carried out.
    QCOMPARE(m_served.journal.taken(), (QStringList{u"prepare"_s, u"paste -"_s}));
}

void TestWordServer::commandsOfOneConversationKeepTheirOrder()
{
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QStringList expected{u"prepare"_s};
    QList<QDBusPendingCall> calls;
    for (int i = 1; i <= 300; ++i) {
        calls << client.execute(conversation,
                                transaction("[Font \"F" + QByteArray::number(i) + "\",12]"));
        expected << u"font F%1 12"_s.arg(i);
    }
    for (const QDBusPendingCall& call : calls)
        QCOMPARE(Client::outcome(call), u"done"_s);
    QCOMPARE(m_served.journal.taken(), expected);
}

void TestWordServer::topics_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("granted");
    QTest::newRow("no topic") << QString() << true;
    QTest::newRow("System") << u"System"_s << true;
    QTest::newRow("system in lower case") << u"system"_s << true;
    QTest::newRow("a document's name") << u"Letter.doc"_s << false;
}

void TestWordServer::topics()
{
    QFETCH(QString, topic);
    QFETCH(bool, granted);
    Client client(u"client"_s);
    QCOMPARE(client.connect(topic) != 0, granted);
}

void TestWordServer::conversationsBelongToTheirClient()
{
    Client owner(u"owner"_s);
    Client other(u"other"_s);
    const qulonglong conversation = owner.connect();
    QVERIFY(conversation != 0);
    QCOMPARE(Client::outcome(other.execute(conversation, transaction("[EditPaste]"))),
             u"org.orvalis.DDE.Error.NoConversation"_s);
    QCOMPARE(Client::outcome(other.execute(conversation + 1000, transaction("[EditPaste]"))),
             u"org.orvalis.DDE.Error.NoConversation"_s);
    // Another client cannot end it either.
    QCOMPARE(Client::outcome(other.call(u"Disconnect"_s, {QVariant::fromValue(conversation)})),
             u"done"_s);
    QCOMPARE(Client::outcome(owner.execute(conversation, transaction("[EditPaste]"))), u"done"_s);
    QCOMPARE(Client::outcome(owner.call(u"Disconnect"_s, {QVariant::fromValue(conversation)})),
             u"done"_s);
    QCOMPARE(Client::outcome(owner.execute(conversation, transaction("[EditPaste]"))),
             u"org.orvalis.DDE.Error.NoConversation"_s);
    QCOMPARE(m_served.server->conversationCount(), 0);
}

void TestWordServer::theBusStaysFreeWhileACommandRuns()
{
    m_served.journal.pasteGate.acquire(m_served.journal.pasteGate.available());
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    // Until the preparation has begun, a second one would be taken as the
    // same, still waiting.
    QTRY_COMPARE(m_served.journal.taken(), QStringList{u"prepare"_s});
    const QDBusPendingCall paste = client.execute(conversation, transaction("[EditPaste]"));
    const QDBusPendingCall font = client.execute(conversation, transaction("[Font \"A\",1]"));

    Client second(u"second"_s);
    QVERIFY(second.connect() != 0);
    QVERIFY(!paste.isFinished());
    QVERIFY(!font.isFinished());

    m_served.journal.pasteGate.release();
    QCOMPARE(Client::outcome(paste), u"done"_s);
    QCOMPARE(Client::outcome(font), u"done"_s);
    // The second client's connect had the word processor prepared once more,
    // after what was waiting; its grant did not wait for that.
    QTRY_COMPARE(m_served.journal.taken(),
                 (QStringList{u"prepare"_s, u"paste -"_s, u"font A 1"_s, u"prepare"_s}));
}

void TestWordServer::aClientThatLeavesEndsItsConversations()
{
    {
        Client client(u"leaving"_s);
        QVERIFY(client.connect() != 0);
        QVERIFY(client.connect() != 0);
        QCOMPARE(m_served.server->conversationCount(), 2);
    }
    QTRY_COMPARE(m_served.server->conversationCount(), 0);
}

void TestWordServer::stopSaysGoodbyeToEveryConversation()
{
    Client client(u"client"_s);
    const qulonglong first = client.connect();
    const qulonglong second = client.connect();
    SignalLog log;
    QVERIFY(client.bus().connect(QString(), objectPath, interfaceName, u"Disconnected"_s, &log,
                                 SLOT(disconnected(qulonglong))));
    QDBusServiceWatcher watcher(serviceName, client.bus(),
                                QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &log,
            [&log] { log.events << u"name released"_s; });
    QVERIFY(busorder::subscriptionsInPlace(client.bus()));

    m_served.server->stop();
    // Every goodbye comes before the name goes.
    QTRY_COMPARE(log.events, (QStringList{u"Disconnected %1"_s.arg(first),
                                          u"Disconnected %1"_s.arg(second), u"name released"_s}));
    QCOMPARE(m_served.server->conversationCount(), 0);
}

void TestWordServer::aSecondCompanionFindsTheNameTaken()
{
    const QString name = u"second-companion"_s;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    CommandRunner runner([this] { return std::make_unique<NotingProcessor>(m_served.journal); });
    WordServer second(runner, bus);
    QCOMPARE(second.start(), WordServer::Start::NameTaken);
    // The first one still serves.
    Client client(u"client"_s);
    QVERIFY(client.connect() != 0);
    QDBusConnection::disconnectFromBus(name);
}

// The adaptor is generated from org.orvalis.DDE.Server.xml, which spells the
// interface's name for the build; nothing else would notice DdeNames
// spelling it otherwise.
void TestWordServer::servesTheInterfaceThatDdeNamesNames()
{
    Client client(u"client"_s);
    const QDBusMessage introspect = QDBusMessage::createMethodCall(
        DdeNames::busNameFor(DdeNames::Service), DdeNames::ObjectPath,
        u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
    // The server answers from this thread's event loop.
    const QDBusPendingReply<QString> xml = client.bus().asyncCall(introspect);
    QVERIFY(Client::finish(xml));
    QVERIFY2(xml.isValid(), qPrintable(xml.error().message()));
    QVERIFY2(xml.value().contains(u"<interface name=\"%1\">"_s.arg(DdeNames::Interface)),
             qPrintable(xml.value()));
}

QTEST_GUILESS_MAIN(TestWordServer)
#include "tst_wordserver.moc"
