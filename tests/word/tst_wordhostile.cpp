// SPDX-License-Identifier: GPL-3.0-or-later
// The companion's side of the conversation against clients that do not keep
// the rules: oversized transactions and topics, every byte in a font name,
// statements that only look like the two it knows, thousands of conversations,
// clients that leave with work in hand, a flood while the word processor is
// held up. Whatever they send, the word processor is asked for nothing but
// fonts and pastes, and a well-behaved client is still served afterwards.
#include "notingserver.h"
#include "platform/core/codepage.h"
#include "word/wordserver.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;
using namespace wordtest;

namespace {

// The longest array a message may carry: libdbus ends a client that tries to
// send a longer one, and the bus would not pass it on.
constexpr qsizetype LargestArray = 64 * 1024 * 1024;

// A statement repeated until the transaction is the given size, zero byte
// included, padded with blanks.
QByteArray transactionOfSize(const QByteArray& statement, qsizetype size)
{
    const qsizetype count = (size - 1) / statement.size();
    QByteArray data = statement.repeated(count);
    data.append(size - 1 - data.size(), ' ');
    return transaction(data);
}

QStringList repeatedLine(const QString& line, qsizetype count)
{
    QStringList lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lines << line;
    return lines;
}

// Outcome of each call, with how many of each, in order of first appearance:
// "done x3, NotProcessed x2" reads better in a failure than 5 lines.
QStringList tally(const QList<QDBusPendingCall>& calls)
{
    QStringList runs;
    QString last;
    int count = 0;
    auto flush = [&] {
        if (count > 0)
            runs << u"%1 x%2"_s.arg(last).arg(count);
    };
    for (const QDBusPendingCall& call : calls) {
        const QString outcome = Client::outcome(call);
        if (outcome != last) {
            flush();
            last = outcome;
            count = 0;
        }
        ++count;
    }
    flush();
    return runs;
}

// One export by a client that keeps the rules.
void checkAWellBehavedExport(Journal& journal)
{
    journal.clear();
    Client client(u"well-behaved"_s);
    const qulonglong conversation = client.connect();
    QVERIFY(conversation != 0);
    const QList<QDBusPendingCall> calls{
        client.execute(conversation, transaction("[Font \"System\",12]")),
        client.execute(conversation, transaction("[EditPaste]")),
        client.execute(conversation, transaction("[Font \"Arial\",10]"))};
    QCOMPARE(tally(calls), QStringList(u"done x3"_s));
    QCOMPARE(journal.work(),
             (QStringList{u"font System 12"_s, u"paste System 12"_s, u"font Arial 10"_s}));
    QCOMPARE(Client::outcome(client.disconnect(conversation)), done);
}

// What the word processor was asked to do once everything sent before on
// the conversation is through: a last command of the client's own marks the
// end.
QStringList workAfter(Journal& journal, Client& client, qulonglong conversation)
{
    if (Client::outcome(client.execute(conversation, transaction("[Font \"end\",1]"))) != done)
        return {u"the last command was not carried out"_s};
    QStringList work = journal.work();
    if (work.isEmpty() || work.takeLast() != u"font end 1"_s)
        return {u"the last command came out of turn"_s};
    return work;
}

} // namespace

class TestWordHostile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void hugeDataIsRefused_data();
    void hugeDataIsRefused();
    void aFloodOfLargeTransactions();
    void callsCarryingFileDescriptors();
    void hugeTopicsAreRefused_data();
    void hugeTopicsAreRefused();
    void everyByteOfAFontName_data();
    void everyByteOfAFontName();
    void highBytesMakeNoKeyword_data();
    void highBytesMakeNoKeyword();
    void lookalikesDoNothingElse_data();
    void lookalikesDoNothingElse();
    void callsOfTheWrongShape_data();
    void callsOfTheWrongShape();

    void oneClientGetsAThousandConversations();
    void manyClientsWithManyConversations();
    void disconnectsThatEndNothing();
    void aClientThatLeavesWithWorkInHand();
    void clientsThatLeaveBeforeTheirConnectIsAnswered();
    void aFloodWhileTheWordProcessorIsHeldUp();
    void theLargestTransactionsWaitingAtOnce();

private:
    NotingServer m_served;
};

void TestWordHostile::init()
{
    QCOMPARE(m_served.start(), WordServer::Start::Serving);
}

void TestWordHostile::cleanup()
{
    m_served.stop();
}

void TestWordHostile::hugeDataIsRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("one byte past the largest transaction")
        << transactionOfSize("[EditPaste]", WordServer::MaxTransactionBytes + 1);
    QTest::newRow("1 MiB of letters") << transactionOfSize("a", 1024 * 1024);
    QTest::newRow("1 MiB of pastes") << transactionOfSize("[EditPaste]", 1024 * 1024);
    QTest::newRow("1 MiB without the zero byte") << QByteArray(1024 * 1024, 'a');
    QTest::newRow("1 MiB of zero bytes") << QByteArray(1024 * 1024, '\0');
    QTest::newRow("the largest array the bus carries, of pastes")
        << transactionOfSize("[EditPaste]", LargestArray);
}

// Refused as a whole, while a client that keeps the rules is served.
void TestWordHostile::hugeDataIsRefused()
{
    QFETCH(QByteArray, data);
    Client hostile(u"hostile"_s);
    Client client(u"client"_s);
    const qulonglong theirs = hostile.connect();
    const qulonglong ours = client.connect();
    QVERIFY(theirs != 0 && ours != 0);

    const QDBusPendingCall huge = hostile.execute(theirs, data);
    data.clear();
    const QDBusPendingCall paste = client.execute(ours, transaction("[EditPaste]"));
    QCOMPARE(Client::outcome(paste), done);
    QCOMPARE(Client::outcome(huge), notProcessed);
    QCOMPARE(m_served.journal.work(), QStringList(u"paste -"_s));
    // The hostile client's conversation is still its own, and works.
    QCOMPARE(Client::outcome(hostile.execute(theirs, transaction("[EditPaste]"))), done);
}

// Sent without waiting, together more than libdbus lets a connection hold
// by default.
void TestWordHostile::aFloodOfLargeTransactions()
{
    constexpr int count = 200;
    Client hostile(u"hostile"_s);
    const qulonglong theirs = hostile.connect();
    QVERIFY(theirs != 0);
    const QByteArray data = transactionOfSize("[EditPaste]", 1024 * 1024);
    QList<QDBusPendingCall> flood;
    for (int i = 0; i < count; ++i)
        flood << hostile.execute(theirs, data);
    QCOMPARE(tally(flood), QStringList(u"%1 x%2"_s.arg(notProcessed).arg(count)));
    checkAWellBehavedExport(m_served.journal);
}

// What a call carries besides its arguments is dropped with it.
void TestWordHostile::callsCarryingFileDescriptors()
{
    constexpr int count = 5000;
    Client hostile(u"hostile"_s);
    QVERIFY(hostile.bus().connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
    const qulonglong theirs = hostile.connect();
    QFile null(u"/dev/null"_s);
    QVERIFY(null.open(QIODevice::ReadOnly));
    const QVariant descriptor = QVariant::fromValue(QDBusUnixFileDescriptor(null.handle()));
    QList<QDBusPendingCall> flood;
    for (int i = 0; i < count; ++i) {
        flood << hostile.call(u"Execute"_s, {QVariant::fromValue(theirs),
                                             QByteArray("[EditPaste]\0", 12), descriptor});
    }
    const QStringList outcomes = tally(flood);
    QCOMPARE(outcomes.size(), 1);
    QVERIFY2(outcomes.first().startsWith(u"org.freedesktop.DBus.Error."_s),
             qPrintable(outcomes.first()));
    checkAWellBehavedExport(m_served.journal);
}

void TestWordHostile::hugeTopicsAreRefused_data()
{
    QTest::addColumn<QString>("topic");
    QTest::newRow("1 Mi letters") << QString(1024 * 1024, u'S');
    QTest::newRow("16 Mi letters") << QString(16 * 1024 * 1024, u'S');
    QTest::newRow("System and 1 Mi blanks") << u"System"_s + QString(1024 * 1024, u' ');
    QTest::newRow("System 100000 times") << u"System"_s.repeated(100000);
    QTest::newRow("System with an accent") << u"Syst\u00e8m"_s;
    QTest::newRow("System and a line break") << u"System\n"_s;
}

void TestWordHostile::hugeTopicsAreRefused()
{
    QFETCH(QString, topic);
    Client hostile(u"hostile"_s);
    Client client(u"client"_s);
    const QDBusPendingCall connect = hostile.connectCall(topic);
    topic.clear();
    const qulonglong ours = client.connect();
    QVERIFY(ours != 0);
    QCOMPARE(Client::outcome(connect), refused);
    QCOMPARE(m_served.server->conversationCount(), 1);
    QCOMPARE(Client::outcome(client.execute(ours, transaction("[EditPaste]"))), done);
}

void TestWordHostile::everyByteOfAFontName_data()
{
    QTest::addColumn<char>("byte");
    QTest::addColumn<QStringList>("expected");
    for (int code = 0; code < 256; ++code) {
        const char byte = char(code);
        QStringList expected;
        // A zero byte inside is no transaction, and a quote ends the name
        // where no statement can go on. Every other byte is a character of
        // the name: the Windows-1252 character, or for the five codes that
        // page leaves out, the C1 control of the same number.
        if (code != 0 && byte != '"')
            expected << u"font a"_s + CodePage::ansiChar(uchar(code)) + u"z 10"_s;
        QTest::addRow("0x%02x", code) << byte << expected;
    }
}

void TestWordHostile::everyByteOfAFontName()
{
    QFETCH(char, byte);
    QFETCH(QStringList, expected);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    const QByteArray data = transaction(QByteArray("[Font \"a") + byte + "z\",10]");
    QCOMPARE(Client::outcome(client.execute(conversation, data)),
             expected.isEmpty() ? notProcessed : done);
    QCOMPARE(workAfter(m_served.journal, client, conversation), expected);
}

void TestWordHostile::highBytesMakeNoKeyword_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("an accented letter in EditPaste") << transaction("[EditPast\xe9]");
    QTest::newRow("an accented capital first") << transaction(QByteArray("[\xc9") + "ditPaste]");
    QTest::newRow("an undefined code after EditPaste") << transaction("[EditPaste\x81]");
    QTest::newRow("an undefined code after Font") << transaction("[Font\x9d \"x\",10]");
    QTest::newRow("a no-break space for the blank") << transaction("[Font\xa0\"x\",10]");
    QTest::newRow("a no-break space after the statement") << transaction("[EditPaste]\xa0");
    QTest::newRow("an ellipsis before the statement") << transaction("\x85[EditPaste]");
    QTest::newRow("a euro sign for the bracket") << transaction(QByteArray("\x80") + "EditPaste]");
    QTest::newRow("a ring-s for the s") << transaction(QByteArray("[EditPa\xdf") + "te]");
    QTest::newRow("a Windows-1252 quote for the quote") << transaction("[Font \x93x\x94,10]");
    QTest::newRow("every high byte for the keyword") << [] {
        QByteArray all;
        for (int code = 0x80; code < 0x100; ++code)
            all += char(code);
        return transaction('[' + all + ']');
    }();
}

void TestWordHostile::highBytesMakeNoKeyword()
{
    QFETCH(QByteArray, data);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(Client::outcome(client.execute(conversation, data)), notProcessed);
    QCOMPARE(workAfter(m_served.journal, client, conversation), QStringList());
}

void TestWordHostile::lookalikesDoNothingElse_data()
{
    QTest::addColumn<QByteArray>("data");
    // None: the transaction was not processed.
    QTest::addColumn<QStringList>("expected");
    const QStringList nothing;
    const auto limit = WordServer::MaxTransactionBytes;

    QTest::newRow("a shell statement after a font")
        << transaction("[Font \"x\",10][Shell \"rm\"]") << nothing;
    QTest::newRow("a shell statement before a paste")
        << transaction("[Shell \"rm -rf ~\"][EditPaste]") << nothing;
    QTest::newRow("opening a file") << transaction("[FileOpen \"/etc/passwd\"]") << nothing;
    QTest::newRow("opening a file, WordBasic style")
        << transaction("[FileOpen .Name = \"/etc/passwd\"]") << nothing;
    QTest::newRow("a macro") << transaction("[ToolsMacro .Name = \"AutoExec\", .Run]") << nothing;
    QTest::newRow("a paste with arguments") << transaction("[EditPaste .Link = 1]") << nothing;
    QTest::newRow("a paste with a macro inside")
        << transaction("[EditPaste[ToolsMacro .Run]]") << nothing;
    QTest::newRow("a bracket too many") << transaction("[Font \"x\",10]]") << nothing;
    QTest::newRow("a statement per line") << transaction("[EditPaste]\n[EditPaste]") << nothing;
    QTest::newRow("a quote in the name") << transaction("[Font \"a\"b\",10]") << nothing;
    QTest::newRow("a name that closes early and opens a statement")
        << transaction("[Font \"x\"][Shell \"rm\",10]") << nothing;
    QTest::newRow("pastes, 10000 in one transaction")
        << transaction(QByteArray("[EditPaste]").repeated(10000)) << nothing;
    QTest::newRow("pastes, one byte past the largest transaction")
        << transactionOfSize("[EditPaste]", limit + 1) << nothing;

    // The largest transaction is carried out whole.
    QTest::newRow("pastes, as many as the largest transaction holds")
        << transactionOfSize("[EditPaste]", limit) << repeatedLine(u"paste -"_s, (limit - 1) / 11);
    // A name is only ever a font's name, character for character.
    const QList<std::pair<const char*, QByteArray>> names{
        {"backslashes", "a\\b\\"},
        {"a Windows path out of the fonts", "C:\\Windows\\Fonts\\..\\..\\autoexec.bat"},
        {"a path up and out", "../../../etc/passwd"},
        {"a device", "/dev/null"},
        {"line breaks", "a\nb\r\nc\r"},
        {"a line break and a statement", "x\n[Shell \\x22rm\\x22]\n"},
        {"brackets", "x]y[Shell"},
        {"shell expansions", "${HOME}$(rm -rf ~)`rm`;|&"},
        {"format directives", "%s%n%x%%"},
        {"single quotes", "'x'"},
        {"blanks around it", "\t x \t"}};
    for (const auto& [label, name] : names) {
        QTest::addRow("a name with %s", label)
            << transaction("[Font \"" + name + "\",10][EditPaste]")
            << QStringList{u"font "_s + QString::fromLatin1(name) + u" 10"_s,
                           u"paste "_s + QString::fromLatin1(name) + u" 10"_s};
    }
    QTest::newRow("a statement for a size")
        << transaction("[Font \"x\",Shell \"rm\"]") << QStringList{u"font x -"_s};
    QTest::newRow("a statement inside the size")
        << transaction("[Font \"x\",[Shell \"rm\"][EditPaste]")
        << QStringList{u"font x -"_s, u"paste x -"_s};
}

void TestWordHostile::lookalikesDoNothingElse()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, expected);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(Client::outcome(client.execute(conversation, data)),
             expected.isEmpty() ? notProcessed : done);
    QCOMPARE(workAfter(m_served.journal, client, conversation), expected);
}

void TestWordHostile::callsOfTheWrongShape_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    const QVariant paste = QByteArray("[EditPaste]\0", 12);
    const QVariant first = QVariant::fromValue(qulonglong(1));

    QTest::newRow("Execute with text for bytes")
        << interfaceName << u"Execute"_s << QVariantList{first, u"[EditPaste]"_s};
    QTest::newRow("Execute with numbers for bytes")
        << interfaceName << u"Execute"_s
        << QVariantList{first, QVariant::fromValue(QList<int>{'[', 'E', ']'})};
    QTest::newRow("Execute with a 32-bit conversation")
        << interfaceName << u"Execute"_s << QVariantList{QVariant::fromValue(1u), paste};
    QTest::newRow("Execute without its data")
        << interfaceName << u"Execute"_s << QVariantList{first};
    QTest::newRow("Execute with an argument too many")
        << interfaceName << u"Execute"_s << QVariantList{first, paste, paste};
    QTest::newRow("Connect with a number") << interfaceName << u"Connect"_s << QVariantList{first};
    QTest::newRow("a method it does not have")
        << interfaceName << u"Shell"_s << QVariantList{u"rm -rf ~"_s};
    QTest::newRow("Execute on another interface")
        << u"org.orvalis.DDE.Other"_s << u"Execute"_s << QVariantList{first, paste};
}

// The bus's own errors answer them; the conversation goes on untouched.
void TestWordHostile::callsOfTheWrongShape()
{
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(conversation, qulonglong(1));
    const QString outcome = Client::outcome(client.call(method, arguments, interface));
    QVERIFY2(outcome.startsWith(u"org.freedesktop.DBus.Error."_s), qPrintable(outcome));
    QCOMPARE(workAfter(m_served.journal, client, conversation), QStringList());
    QCOMPARE(m_served.server->conversationCount(), 1);
}

void TestWordHostile::oneClientGetsAThousandConversations()
{
    constexpr int asked = 5000;
    constexpr int allowed = WordServer::MaxConversationsPerClient;
    Client hostile(u"hostile"_s);
    QList<QDBusPendingCall> calls;
    for (int i = 0; i < asked; ++i)
        calls << hostile.connectCall();
    QCOMPARE(tally(calls), (QStringList{u"done x%1"_s.arg(allowed),
                                        u"%1 x%2"_s.arg(refused).arg(asked - allowed)}));
    QSet<qulonglong> ids;
    for (int i = 0; i < allowed; ++i)
        ids.insert(Client::granted(calls[i]));
    QCOMPARE(ids.size(), allowed);
    QVERIFY(!ids.contains(0));
    QCOMPARE(m_served.server->conversationCount(), allowed);

    // Another client is not counted with it.
    Client client(u"client"_s);
    const qulonglong ours = client.connect();
    QVERIFY(ours != 0);
    QVERIFY(!ids.contains(ours));
    hostile.leave();
    QTRY_COMPARE(m_served.server->conversationCount(), 1);
    QCOMPARE(Client::outcome(client.execute(ours, transaction("[EditPaste]"))), done);
}

void TestWordHostile::manyClientsWithManyConversations()
{
    constexpr int clientCount = 50;
    constexpr int perClient = 100;
    std::vector<std::unique_ptr<Client>> clients;
    QList<QList<QDBusPendingCall>> connects(clientCount);
    for (int c = 0; c < clientCount; ++c) {
        clients.push_back(std::make_unique<Client>(u"client %1"_s.arg(c)));
        for (int i = 0; i < perClient; ++i)
            connects[c] << clients[c]->connectCall();
    }
    QSet<qulonglong> ids;
    QList<QList<qulonglong>> idsOf(clientCount);
    for (int c = 0; c < clientCount; ++c) {
        for (const QDBusPendingCall& call : std::as_const(connects[c])) {
            idsOf[c] << Client::granted(call);
            ids.insert(idsOf[c].last());
        }
    }
    QCOMPARE(ids.size(), clientCount * perClient);
    QVERIFY(!ids.contains(0));
    QCOMPARE(m_served.server->conversationCount(), clientCount * perClient);

    // Each pastes on its last conversation; then the even ones say goodbye
    // to every conversation and the odd ones just leave.
    QList<QDBusPendingCall> pastes;
    for (int c = 0; c < clientCount; ++c)
        pastes << clients[c]->execute(idsOf[c].last(), transaction("[EditPaste]"));
    QCOMPARE(tally(pastes), QStringList(u"done x%1"_s.arg(clientCount)));
    QList<QDBusPendingCall> goodbyes;
    for (int c = 0; c < clientCount; c += 2) {
        for (qulonglong id : std::as_const(idsOf[c]))
            goodbyes << clients[c]->disconnect(id);
    }
    QCOMPARE(tally(goodbyes), QStringList(u"done x%1"_s.arg(clientCount / 2 * perClient)));
    QCOMPARE(m_served.server->conversationCount(), (clientCount / 2) * perClient);
    clients.clear();
    QTRY_COMPARE(m_served.server->conversationCount(), 0);
    checkAWellBehavedExport(m_served.journal);
    QCOMPARE(m_served.server->conversationCount(), 0);
}

void TestWordHostile::disconnectsThatEndNothing()
{
    constexpr int allowed = WordServer::MaxConversationsPerClient;
    Client owner(u"owner"_s);
    Client other(u"other"_s);
    QList<QDBusPendingCall> calls;
    for (int i = 0; i < allowed; ++i)
        calls << owner.connectCall();
    QList<qulonglong> ids;
    for (const QDBusPendingCall& call : std::as_const(calls))
        ids << Client::granted(call);
    QCOMPARE(owner.connect(), qulonglong(0));

    // Another client ends none of them, nor do ids never given.
    QList<QDBusPendingCall> disconnects;
    for (qulonglong id : std::as_const(ids))
        disconnects << other.disconnect(id);
    const qulonglong next = *std::max_element(ids.cbegin(), ids.cend()) + 1;
    for (qulonglong id : {qulonglong(0), next, next + 1, std::numeric_limits<qulonglong>::max()})
        disconnects << owner.disconnect(id) << other.disconnect(id);
    QCOMPARE(tally(disconnects), QStringList(u"done x%1"_s.arg(allowed + 8)));
    QCOMPARE(m_served.server->conversationCount(), allowed);
    QCOMPARE(owner.connect(), qulonglong(0));
    QCOMPARE(Client::outcome(owner.execute(ids.first(), transaction("[EditPaste]"))), done);

    // Ending one twice frees one place, not two.
    QCOMPARE(Client::outcome(owner.disconnect(ids.first())), done);
    QCOMPARE(Client::outcome(owner.disconnect(ids.first())), done);
    QCOMPARE(Client::outcome(owner.execute(ids.first(), transaction("[EditPaste]"))),
             noConversation);
    QCOMPARE(m_served.server->conversationCount(), allowed - 1);
    const qulonglong again = owner.connect();
    QVERIFY(again != 0);
    QVERIFY(!ids.contains(again));
    QCOMPARE(owner.connect(), qulonglong(0));
    QCOMPARE(m_served.server->conversationCount(), allowed);
    QCOMPARE(m_served.journal.work(), QStringList(u"paste -"_s));
}

// What it sent is still carried out; its conversations end with it, and
// the answers it no longer hears hurt nobody.
void TestWordHostile::aClientThatLeavesWithWorkInHand()
{
    m_served.journal.pasteGate.acquire(m_served.journal.pasteGate.available());
    Client leaving(u"leaving"_s);
    QList<qulonglong> ids;
    for (int i = 0; i < 10; ++i)
        ids << leaving.connect();
    QVERIFY(!ids.contains(0));
    QList<QDBusPendingCall> calls;
    for (int i = 0; i < 100; ++i)
        calls << leaving.execute(ids[i % ids.size()], transaction("[EditPaste]"));
    // Its last call has been taken in once the server answers another
    // Connect of it: calls of one connection keep their order.
    QVERIFY(leaving.connect() != 0);
    leaving.leave();
    QTRY_COMPARE(m_served.server->conversationCount(), 0);

    m_served.journal.pasteGate.release(GateWide);
    QTRY_COMPARE(m_served.journal.work().size(), 100);
    QCOMPARE(m_served.journal.work(), repeatedLine(u"paste -"_s, 100));
    checkAWellBehavedExport(m_served.journal);
    QCOMPARE(m_served.server->conversationCount(), 0);
}

// A client may be gone from the bus by the time the server takes its
// Connect in: the conversations it was granted must not outlive it.
void TestWordHostile::clientsThatLeaveBeforeTheirConnectIsAnswered()
{
    for (int c = 0; c < 20; ++c) {
        Client hit(u"hit and run %1"_s.arg(c));
        for (int i = 0; i < 50; ++i)
            hit.connectCall();
    }
    // Every Connect has been taken in once a later client's is answered:
    // the bus hands the server its messages in the order it got them.
    Client client(u"client"_s);
    QVERIFY(client.connect() != 0);
    QTRY_COMPARE(m_served.server->conversationCount(), 1);
    client.leave();
    QTRY_COMPARE(m_served.server->conversationCount(), 0);
    checkAWellBehavedExport(m_served.journal);
    QCOMPARE(m_served.server->conversationCount(), 0);
}

void TestWordHostile::aFloodWhileTheWordProcessorIsHeldUp()
{
    constexpr int limit = WordServer::MaxWaitingTransactions;
    constexpr int beyond = 100;
    m_served.journal.pasteGate.acquire(m_served.journal.pasteGate.available());
    Client hostile(u"hostile"_s);
    Client client(u"client"_s);
    const qulonglong theirs = hostile.connect();
    const qulonglong ours = client.connect();
    QVERIFY(theirs != 0 && ours != 0);

    // A paste that holds the word processor up, then fonts to fill the queue
    // and run past it.
    QList<QDBusPendingCall> flood{hostile.execute(theirs, transaction("[EditPaste]"))};
    QStringList expected{u"paste -"_s};
    for (int i = 1; i < limit + beyond; ++i) {
        const QByteArray name = "F" + QByteArray::number(i);
        flood << hostile.execute(theirs, transaction("[Font \"" + name + "\",12]"));
        if (i < limit)
            expected << u"font "_s + QString::fromLatin1(name) + u" 12"_s;
    }
    // Those beyond are refused while the rest wait; so is anyone else's, but
    // the bus stays open to them.
    QCOMPARE(Client::outcome(flood.last()), notProcessed);
    QCOMPARE(Client::outcome(client.execute(ours, transaction("[EditPaste]"))), notProcessed);
    QVERIFY(client.connect() != 0);
    QVERIFY(!flood.first().isFinished());
    QVERIFY(!flood[limit - 1].isFinished());

    m_served.journal.pasteGate.release(GateWide);
    QCOMPARE(tally(flood),
             (QStringList{u"done x%1"_s.arg(limit), u"%1 x%2"_s.arg(notProcessed).arg(beyond)}));
    QCOMPARE(m_served.journal.work(), expected);
    QCOMPARE(Client::outcome(client.execute(ours, transaction("[EditPaste]"))), done);
}

// Each as long as a transaction may be, all held by the server until the
// word processor has carried them out.
void TestWordHostile::theLargestTransactionsWaitingAtOnce()
{
    constexpr int limit = WordServer::MaxWaitingTransactions;
    m_served.journal.pasteGate.acquire(m_served.journal.pasteGate.available());
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QVERIFY(conversation != 0);
    QList<QDBusPendingCall> calls{client.execute(conversation, transaction("[EditPaste]"))};
    QStringList expected{u"paste -"_s};
    for (int i = 1; i < limit; ++i) {
        // The size is read up to the bracket, blanks and all.
        const QByteArray name = "F" + QByteArray::number(i);
        QByteArray command = "[Font \"" + name + "\",12";
        command += QByteArray(WordServer::MaxTransactionBytes - 2 - command.size(), ' ') + ']';
        calls << client.execute(conversation, transaction(command));
        expected << u"font "_s + QString::fromLatin1(name) + u" 12"_s;
    }
    QCOMPARE(calls.last().isFinished(), false);
    // The server still hears its clients: it answers the next one at once.
    QCOMPARE(Client::outcome(client.execute(conversation, transaction("[EditPaste]"))),
             notProcessed);
    m_served.journal.pasteGate.release(GateWide);
    QCOMPARE(tally(calls), QStringList(u"done x%1"_s.arg(limit)));
    QCOMPARE(m_served.journal.work(), expected);
    checkAWellBehavedExport(m_served.journal);
}

QTEST_GUILESS_MAIN(TestWordHostile)
#include "tst_wordhostile.moc"
