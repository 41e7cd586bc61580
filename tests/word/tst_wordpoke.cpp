// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard pokes: the text a client hands over for the next paste of its
// conversation, against a word processor that only notes what it is asked.
#include "notingserver.h"
#include "word/wordserver.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace wordtest;

namespace {

const QString Windows1252 = u"text/plain;charset=windows-1252"_s;
const QString Utf8 = u"text/plain;charset=utf-8"_s;

} // namespace

class TestWordPoke : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pastesTakeTheirPokes_data();
    void pastesTakeTheirPokes();
    void refusedPokes_data();
    void refusedPokes();
    void aRefusedPokeLeavesNoOlderText();
    void pokesOfAnotherClientsConversation();
    void whatIsKeptIsBounded();
    void pastesWaitingCountAgainstTheLimit_data();
    void pastesWaitingCountAgainstTheLimit();
    void anEndedConversationTakesItsPokes_data();
    void anEndedConversationTakesItsPokes();

private:
    NotingServer m_served;
};

void TestWordPoke::init()
{
    QCOMPARE(m_served.start(), WordServer::Start::Serving);
}

void TestWordPoke::cleanup()
{
    m_served.stop();
}

// Each step is "poke CONVERSATION BYTES" (Windows-1252, written as Latin-1),
// "utf8 CONVERSATION TEXT" or "exec CONVERSATION COMMAND", on conversation a
// or b of one client. Every step is
// sent before the word processor may carry out any paste, as when exports
// queue up while the office starts.
void TestWordPoke::pastesTakeTheirPokes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("an export pastes its poke")
        << QStringList{u"poke a \xe1\x62\x67"_s, u"exec a [Font \"Symbol\",14]"_s,
                       u"exec a [EditPaste]"_s, u"exec a [Font \"Arial\",10]"_s}
        << QStringList{u"font Symbol 14"_s, u"paste Symbol 14: \u00e1bg"_s, u"font Arial 10"_s};
    QTest::newRow("two queued exports paste their own phrases in order")
        << QStringList{u"poke a first"_s, u"exec a [EditPaste]"_s, u"poke a second"_s,
                       u"exec a [EditPaste]"_s}
        << QStringList{u"paste -: first"_s, u"paste -: second"_s};
    QTest::newRow("the newest poke before the paste counts")
        << QStringList{u"poke a old"_s, u"poke a new"_s, u"exec a [EditPaste]"_s}
        << QStringList{u"paste -: new"_s};
    QTest::newRow("a poke serves one paste only")
        << QStringList{u"poke a once"_s, u"exec a [EditPaste]"_s, u"exec a [EditPaste]"_s}
        << QStringList{u"paste -: once"_s, u"paste -"_s};
    QTest::newRow("the second paste of one transaction has no poke left")
        << QStringList{u"poke a once"_s, u"exec a [EditPaste][EditPaste]"_s}
        << QStringList{u"paste -: once"_s, u"paste -"_s};
    QTest::newRow("a paste without a poke takes the clipboard")
        << QStringList{u"exec a [EditPaste]"_s} << QStringList{u"paste -"_s};
    QTest::newRow("a poke after the paste waits for the next one")
        << QStringList{u"exec a [EditPaste]"_s, u"poke a later"_s, u"exec a [EditPaste]"_s}
        << QStringList{u"paste -"_s, u"paste -: later"_s};
    QTest::newRow("pokes stay in their conversation")
        << QStringList{u"poke a mine"_s, u"exec b [EditPaste]"_s, u"poke b yours"_s,
                       u"exec a [EditPaste]"_s, u"exec b [EditPaste]"_s}
        << QStringList{u"paste -"_s, u"paste -: mine"_s, u"paste -: yours"_s};
    QTest::newRow("a refused command leaves the poke for the next paste")
        << QStringList{u"poke a kept"_s, u"exec a [EditPaste][FileExit]"_s, u"exec a [EditPaste]"_s}
        << QStringList{u"paste -: kept"_s};
    QTest::newRow("text in UTF-8")
        << QStringList{u"utf8 a \u05d0\u05b8 \u03b1"_s, u"exec a [EditPaste]"_s}
        << QStringList{u"paste -: \u05d0\u05b8 \u03b1"_s};
    QTest::newRow("Windows-1252 bytes beyond Latin-1")
        << QStringList{u"poke a \x80\x9c"_s, u"exec a [EditPaste]"_s}
        << QStringList{u"paste -: \u20ac\u0153"_s};
    QTest::newRow("line breaks and tabs as they came")
        << QStringList{u"poke a one\r\ntwo\tthree"_s, u"exec a [EditPaste]"_s}
        << QStringList{u"paste -: one\r\ntwo\tthree"_s};
}

void TestWordPoke::pastesTakeTheirPokes()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    Client client(u"client"_s);
    const QHash<QString, qulonglong> conversations{{u"a"_s, client.connect()},
                                                   {u"b"_s, client.connect()}};
    QVERIFY(conversations[u"a"_s] != 0 && conversations[u"b"_s] != 0);

    m_served.journal.pasteGate.acquire(GateWide);
    QList<QDBusPendingCall> calls;
    for (const QString& step : std::as_const(steps)) {
        const QString verb = step.section(u' ', 0, 0);
        const qulonglong conversation = conversations.value(step.section(u' ', 1, 1));
        const QString rest = step.section(u' ', 2);
        if (verb == u"exec"_s)
            calls << client.execute(conversation, transaction(rest.toLatin1()));
        else if (verb == u"utf8"_s)
            calls << client.poke(conversation, rest.toUtf8(), Utf8);
        else
            calls << client.poke(conversation, rest.toLatin1());
    }
    // Every call is in before any paste may run.
    QVERIFY(Client::finish(client.execute(conversations[u"b"_s], transaction("[FileExit]"))));
    m_served.journal.pasteGate.release(GateWide);
    for (const QDBusPendingCall& call : std::as_const(calls))
        Client::finish(call);
    QCOMPARE(m_served.journal.work(), expected);
}

void TestWordPoke::refusedPokes_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("Windows-1252") << u"Clipboard"_s << Windows1252 << QByteArray("abc") << done;
    QTest::newRow("UTF-8") << u"Clipboard"_s << Utf8 << QByteArray("\xce\xb1") << done;
    QTest::newRow("names in other cases")
        << u"CLIPBOARD"_s << u"Text/Plain;Charset=UTF-8"_s << QByteArray("a") << done;
    QTest::newRow("an empty text") << u"Clipboard"_s << Windows1252 << QByteArray() << done;
    QTest::newRow("another item") << u"Selection"_s << Windows1252 << QByteArray("abc")
                                  << notProcessed;
    QTest::newRow("another format")
        << u"Clipboard"_s << u"text/html"_s << QByteArray("abc") << notProcessed;
    QTest::newRow("a format without its charset")
        << u"Clipboard"_s << u"text/plain"_s << QByteArray("abc") << notProcessed;
    QTest::newRow("bytes that are no UTF-8")
        << u"Clipboard"_s << Utf8 << QByteArray("\xff\xfe a") << notProcessed;
    QTest::newRow("UTF-8 cut inside a character")
        << u"Clipboard"_s << Utf8 << QByteArray("\xce") << notProcessed;
    QTest::newRow("one byte over the limit")
        << u"Clipboard"_s << Windows1252 << QByteArray(WordServer::MaxPokeBytes + 1, 'a')
        << notProcessed;
    QTest::newRow("exactly the limit")
        << u"Clipboard"_s << Windows1252 << QByteArray(WordServer::MaxPokeBytes, 'a') << done;
}

void TestWordPoke::refusedPokes()
{
    QFETCH(QString, item);
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(QString, outcome);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(Client::outcome(client.poke(conversation, data, format, item)), outcome);
    QCOMPARE(m_served.server->keptPokeBytes(), outcome == done ? data.size() : qsizetype(0));
    QCOMPARE(Client::outcome(client.poke(9999, "abc")), noConversation);
}

void TestWordPoke::aRefusedPokeLeavesNoOlderText()
{
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(Client::outcome(client.poke(conversation, "earlier phrase")), done);
    QCOMPARE(Client::outcome(client.poke(conversation, "abc", u"image/png"_s)), notProcessed);
    QCOMPARE(Client::outcome(client.execute(conversation, transaction("[EditPaste]"))), done);
    QCOMPARE(m_served.journal.work(), QStringList{u"paste -"_s});
    QCOMPARE(m_served.server->keptPokeBytes(), qsizetype(0));
}

void TestWordPoke::pokesOfAnotherClientsConversation()
{
    Client owner(u"owner"_s);
    Client other(u"other"_s);
    const qulonglong conversation = owner.connect();
    QCOMPARE(Client::outcome(owner.poke(conversation, "mine")), done);
    QCOMPARE(Client::outcome(other.poke(conversation, "theirs")), noConversation);
    QCOMPARE(Client::outcome(owner.execute(conversation, transaction("[EditPaste]"))), done);
    QCOMPARE(m_served.journal.work(), QStringList{u"paste -: mine"_s});
}

// 64 MiB in all: four pokes of 16 MiB on four conversations fill it, a fifth
// is refused; a paste that takes one makes room again.
void TestWordPoke::whatIsKeptIsBounded()
{
    Client client(u"client"_s);
    QList<qulonglong> conversations;
    for (int i = 0; i < 5; ++i)
        conversations << client.connect();
    const QByteArray full(WordServer::MaxPokeBytes, 'a');
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Client::outcome(client.poke(conversations[i], full)), done);
    QCOMPARE(m_served.server->keptPokeBytes(), WordServer::MaxKeptPokeBytes);
    QCOMPARE(Client::outcome(client.poke(conversations[4], "b")), notProcessed);
    // A new poke on a conversation replaces its own old one, which no longer counts.
    QCOMPARE(Client::outcome(client.poke(conversations[0], full)), done);
    QCOMPARE(Client::outcome(client.execute(conversations[1], transaction("[EditPaste]"))), done);
    QCOMPARE(m_served.server->keptPokeBytes(), 3 * WordServer::MaxPokeBytes);
    QCOMPARE(Client::outcome(client.poke(conversations[4], "b")), done);
}

// A poke's text taken by a paste stays in memory until the paste is done:
// with the office held up, four pokes of 16 MiB fill the 64 MiB whether
// their pastes wait or not, and the room comes back once the pastes are
// carried out or not.
void TestWordPoke::pastesWaitingCountAgainstTheLimit_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("pastesSucceed");
    QTest::newRow("four pastes waiting") << 4 << true;
    QTest::newRow("three pastes waiting, one poke unused") << 3 << true;
    QTest::newRow("one paste waiting, three pokes unused") << 1 << true;
    QTest::newRow("four pastes waiting that are not carried out") << 4 << false;
}

void TestWordPoke::pastesWaitingCountAgainstTheLimit()
{
    QFETCH(int, waiting);
    QFETCH(bool, pastesSucceed);
    constexpr int Full = int(WordServer::MaxKeptPokeBytes / WordServer::MaxPokeBytes);
    m_served.journal.pasteGate.acquire(m_served.journal.pasteGate.available());
    Client client(u"client"_s);
    QList<qulonglong> conversations;
    for (int i = 0; i <= Full; ++i)
        conversations << client.connect();
    const qulonglong last = conversations.constLast();
    const QByteArray full(WordServer::MaxPokeBytes, 'a');
    QList<QDBusPendingCall> pastes;
    for (int i = 0; i < Full; ++i) {
        QCOMPARE(Client::outcome(client.poke(conversations[i], full)), done);
        if (i < waiting)
            pastes << client.execute(conversations[i], transaction("[EditPaste]"));
    }
    // The bus keeps the order of one connection's calls: the pastes are in
    // by the time the next poke is answered.
    QCOMPARE(Client::outcome(client.poke(last, "b")), notProcessed);
    QCOMPARE(m_served.server->keptPokeBytes(), (Full - waiting) * WordServer::MaxPokeBytes);
    QCOMPARE(m_served.server->queuedPokeBytes(), waiting * WordServer::MaxPokeBytes);
    // The refused poke left nothing for this paste.
    pastes << client.execute(last, transaction("[EditPaste]"));
    QVERIFY(!pastes.first().isFinished());

    m_served.journal.pasteSucceeds = pastesSucceed;
    m_served.journal.pasteGate.release(GateWide);
    for (const QDBusPendingCall& paste : std::as_const(pastes))
        QCOMPARE(Client::outcome(paste), pastesSucceed ? done : notProcessed);
    QCOMPARE(m_served.server->queuedPokeBytes(), qsizetype(0));
    const QStringList work = m_served.journal.work();
    QCOMPARE(work.size(), waiting + 1);
    const QString pasted = u"paste -: "_s + QString(WordServer::MaxPokeBytes, u'a');
    for (int i = 0; i < waiting; ++i)
        QVERIFY2(work[i] == pasted, qPrintable(work[i].left(40)));
    QCOMPARE(work.constLast(), u"paste -"_s);

    // Taken again, up to the limit.
    for (int i = 0; i < waiting; ++i)
        QCOMPARE(Client::outcome(client.poke(conversations[i], full)), done);
    QCOMPARE(m_served.server->keptPokeBytes(), WordServer::MaxKeptPokeBytes);
    QCOMPARE(Client::outcome(client.poke(last, "b")), notProcessed);
}

void TestWordPoke::anEndedConversationTakesItsPokes_data()
{
    QTest::addColumn<bool>("clientLeaves");
    QTest::newRow("Disconnect") << false;
    QTest::newRow("the client leaves the bus") << true;
}

void TestWordPoke::anEndedConversationTakesItsPokes()
{
    QFETCH(bool, clientLeaves);
    Client client(u"client"_s);
    const qulonglong conversation = client.connect();
    QCOMPARE(Client::outcome(client.poke(conversation, "abcd")), done);
    QCOMPARE(m_served.server->keptPokeBytes(), qsizetype(4));
    if (clientLeaves)
        client.leave();
    else
        QCOMPARE(Client::outcome(client.disconnect(conversation)), done);
    QTRY_COMPARE(m_served.server->keptPokeBytes(), qsizetype(0));
    QCOMPARE(m_served.server->conversationCount(), 0);
}

QTEST_GUILESS_MAIN(TestWordPoke)
#include "tst_wordpoke.moc"
