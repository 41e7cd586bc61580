// SPDX-License-Identifier: GPL-3.0-or-later

#include "peerprocess.h"
#include "platform/conversation/ddeclientconv.h"
#include "platform/conversation/ddenames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

using peer::executeLine;
using peer::readLines;
using peer::Service;
using peer::serviceIsUp;
using peer::startingWith;
using Peer = peer::Process;

QByteArray withZero(const QByteArray& command)
{
    return command + '\0';
}

// What the launcher fixtures note after their pid: " [argument]" for each.
QString launchArguments(const QString& launch)
{
    const qsizetype space = launch.indexOf(u' ');
    return space < 0 ? QString() : launch.mid(space);
}

} // namespace

class TestDdeClientConv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void busName_data();
    void busName();

    void opensWhenTheServiceIsUp();
    void linkWhileOpenDoesNothing();
    void launchFailures_data();
    void launchFailures();
    void launchStartsTheService_data();
    void launchStartsTheService();
    void launchWaitKeepsEventsFlowing();
    void launchWaitEndsAtItsTimeLimit();
    void connectFailures_data();
    void connectFailures();
    void unansweredConnectIsBounded();

    void executeSendsTheTextAndOneZero_data();
    void executeSendsTheTextAndOneZero();
    void executesArriveInOrder();
    void executeWhileClosedSendsNothing();
    void executeDoesNotWaitForTheServer();
    void waitFlag_data();
    void waitFlag();

    void serverEndsTheConversation_data();
    void serverEndsTheConversation();
    void otherConversationsStayOpen();
    void closeLinkEndsTheConversation();
    void closeLinkWhenNeverOpened();
    void destructionEndsTheConversation();

private:
    // Puts a copy of a launcher fixture on PATH under the given name.
    void installLauncher(const QString& fixture, const QString& name = u"word"_s,
                         bool executable = true);
    void setLaunchedPeerOptions(const QStringList& options);
    bool startPeer(const QStringList& options = {});
    std::unique_ptr<DdeClientConv> openConversation();

    QString launchLog() const { return m_dir->filePath(u"launches"_s); }
    QString peerLog() const { return m_dir->filePath(u"peer.log"_s); }
    QStringList launches() const { return readLines(launchLog()); }
    QStringList peerCalls() const { return readLines(peerLog()); }
    QStringList connects() const { return startingWith(peerCalls(), u"Connect"_s); }
    QStringList executes() const { return startingWith(peerCalls(), u"Execute"_s); }

    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Peer> m_peer;
};

void TestDdeClientConv::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus of its own");
    m_path = qgetenv("PATH");
}

void TestDdeClientConv::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"bin"_s));
    // Only the launchers that a test installs can be found.
    qputenv("PATH", QFile::encodeName(m_dir->filePath(u"bin"_s)));
    qputenv("ORVALIS_LAUNCH_LOG", QFile::encodeName(launchLog()));
    qputenv("ORVALIS_TEST_PEER", ORVALIS_TEST_PEER);
    setLaunchedPeerOptions({});
}

void TestDdeClientConv::cleanup()
{
    m_peer.reset();
    for (const QString& launch : launches()) {
        // Never 0 or below: that would reach a whole process group.
        if (const int pid = launch.section(u' ', 0, 0).toInt(); pid > 0)
            ::kill(pid, SIGKILL);
    }
    QTRY_VERIFY(!serviceIsUp());
    m_dir.reset();
}

void TestDdeClientConv::cleanupTestCase()
{
    qputenv("PATH", m_path);
}

void TestDdeClientConv::installLauncher(const QString& fixture, const QString& name,
                                        bool executable)
{
    const QString target = m_dir->filePath(u"bin/"_s + name);
    QVERIFY(QFile::copy(QStringLiteral(ORVALIS_PEER_FIXTURES "/") + fixture, target));
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(target, permissions));
}

void TestDdeClientConv::setLaunchedPeerOptions(const QStringList& options)
{
    const QStringList all =
        QStringList{u"--service"_s, Service, u"--log"_s, peerLog(), u"--lifetime"_s, u"30000"_s} +
        options;
    qputenv("ORVALIS_PEER_ARGS", all.join(u' ').toUtf8());
}

bool TestDdeClientConv::startPeer(const QStringList& options)
{
    m_peer = std::make_unique<Peer>(peerLog(), options);
    return m_peer->isServing();
}

std::unique_ptr<DdeClientConv> TestDdeClientConv::openConversation()
{
    auto conv = std::make_unique<DdeClientConv>(Service);
    conv->setServiceApplication(u"word"_s);
    return conv->openLink() ? std::move(conv) : nullptr;
}

void TestDdeClientConv::busName_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("busName");

    QTest::newRow("letters stay") << u"Winword"_s << u"org.orvalis.DDE.Winword"_s;
    QTest::newRow("digits and underscores stay") << u"Word_6x"_s << u"org.orvalis.DDE.Word_6x"_s;
    QTest::newRow("a space is _20") << u"Win Word"_s << u"org.orvalis.DDE.Win_20Word"_s;
    QTest::newRow("a hyphen is _2d") << u"my-word"_s << u"org.orvalis.DDE.my_2dword"_s;
    QTest::newRow("a dot is _2e") << u"a.b"_s << u"org.orvalis.DDE.a_2eb"_s;
    QTest::newRow("e acute is its 1252 code e9") << u"Caf\u00e9"_s << u"org.orvalis.DDE.Caf_e9"_s;
    QTest::newRow("the euro sign is its 1252 code 80")
        << u"\u20acWord"_s << u"org.orvalis.DDE._80Word"_s;
    QTest::newRow("a leading digit gets a leading _") << u"6Word"_s << u"org.orvalis.DDE._6Word"_s;
    QTest::newRow("a digit later does not") << u"Word6"_s << u"org.orvalis.DDE.Word6"_s;
}

void TestDdeClientConv::busName()
{
    QFETCH(QString, service);
    QFETCH(QString, busName);
    QCOMPARE(DdeNames::busNameFor(service), busName);
}

void TestDdeClientConv::opensWhenTheServiceIsUp()
{
    installLauncher(u"word-peer.sh"_s);
    QVERIFY(startPeer());

    DdeClientConv conv(Service);
    conv.setServiceApplication(u"word"_s);
    QVERIFY(!conv.isOpen());
    QVERIFY(conv.openLink());

    QVERIFY(conv.isOpen());
    QCOMPARE(conv.ddeService(), Service);
    QCOMPARE(conv.ddeTopic(), QString());
    QCOMPARE(peerCalls(), QStringList{u"Connect \"\""_s});
    QCOMPARE(launches(), QStringList());
}

void TestDdeClientConv::linkWhileOpenDoesNothing()
{
    installLauncher(u"word-peer.sh"_s);
    QVERIFY(startPeer());
    const auto conv = openConversation();
    QVERIFY(conv);

    conv->setServiceApplication(u"word"_s);
    QVERIFY(!conv->openLink());

    QVERIFY(conv->isOpen());
    QVERIFY(conv->executeMacro("[EditPaste]", false));
    QTRY_COMPARE(executes().size(), 1);
    QCOMPARE(connects().size(), 1);
    QCOMPARE(launches(), QStringList());
}

void TestDdeClientConv::launchFailures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("launchCount");

    QTest::newRow("word not on PATH") << QString() << true << 0;
    QTest::newRow("word not executable") << u"word-peer.sh"_s << false << 0;
    QTest::newRow("word exits at once") << u"word-exits.sh"_s << true << 1;
}

void TestDdeClientConv::launchFailures()
{
    QFETCH(QString, fixture);
    QFETCH(bool, executable);
    QFETCH(int, launchCount);
    if (!fixture.isEmpty())
        installLauncher(fixture, u"word"_s, executable);

    DdeClientConv conv(Service);
    conv.setServiceApplication(u"word"_s);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!conv.openLink());

    // Well inside the launch's ten seconds: the wait ended with the program.
    QVERIFY2(clock.elapsed() < 5000, "waited for a program that had gone");
    QVERIFY(!conv.isOpen());
    QCOMPARE(conv.ddeService(), Service);
    QCOMPARE(launches().size(), launchCount);
    QVERIFY(!conv.executeMacro("[EditPaste]", false));
}

void TestDdeClientConv::launchStartsTheService_data()
{
    QTest::addColumn<QString>("serviceApplication");
    QTest::addColumn<QString>("launcherName");
    QTest::addColumn<QStringList>("peerOptions");
    QTest::addColumn<QString>("arguments");

    QTest::newRow("ServiceApplication is the command line")
        << u"word"_s << u"word"_s << QStringList() << QString();
    QTest::newRow("without one the service and topic are")
        << QString() << Service << QStringList() << QString();
    QTest::newRow("the command line is split like a shell's")
        << u"word \"two words\" /n"_s << u"word"_s << QStringList() << u" [two words] [/n]"_s;
    QTest::newRow("the wait lasts until the name is taken")
        << u"word"_s << u"word"_s << QStringList{u"--delay-own"_s, u"700"_s} << QString();
}

void TestDdeClientConv::launchStartsTheService()
{
    QFETCH(QString, serviceApplication);
    QFETCH(QString, launcherName);
    QFETCH(QStringList, peerOptions);
    QFETCH(QString, arguments);
    installLauncher(u"word-peer.sh"_s, launcherName);
    setLaunchedPeerOptions(peerOptions);

    DdeClientConv conv(Service);
    conv.setServiceApplication(serviceApplication);
    QVERIFY(conv.openLink());

    QVERIFY(conv.isOpen());
    const QStringList launched = launches();
    QCOMPARE(launched.size(), 1);
    QCOMPARE(launchArguments(launched.first()), arguments);
    QCOMPARE(peerCalls(), QStringList{u"Connect \"\""_s});
    QVERIFY(conv.executeMacro("[EditPaste]", false));
    QTRY_COMPARE(executes().size(), 1);
}

void TestDdeClientConv::launchWaitKeepsEventsFlowing()
{
    installLauncher(u"word-peer.sh"_s);
    setLaunchedPeerOptions({u"--delay-own"_s, u"500"_s});
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(10);

    DdeClientConv conv(Service);
    conv.setServiceApplication(u"word"_s);
    QVERIFY(conv.openLink());
    QVERIFY2(ticks > 0, "the launch wait held up the event loop");
}

void TestDdeClientConv::launchWaitEndsAtItsTimeLimit()
{
    installLauncher(u"word-peer.sh"_s);
    setLaunchedPeerOptions({u"--delay-own"_s, u"1500"_s});

    DdeClientConv conv(Service);
    conv.setServiceApplication(u"word"_s);
    conv.setLaunchTimeout(200);
    QVERIFY(!conv.openLink());

    QVERIFY(!conv.isOpen());
    QCOMPARE(launches().size(), 1);
    // The late peer comes up and is never asked: there is no third attempt.
    QTRY_VERIFY(serviceIsUp());
    QTest::qWait(200);
    QCOMPARE(connects(), QStringList());
}

void TestDdeClientConv::connectFailures_data()
{
    QTest::addColumn<QString>("peerOption");

    QTest::newRow("refused") << u"--refuse-connect"_s;
    QTest::newRow("answered with id 0") << u"--zero-id"_s;
    QTest::newRow("never answered") << u"--hang-connect"_s;
}

void TestDdeClientConv::connectFailures()
{
    QFETCH(QString, peerOption);
    installLauncher(u"word-exits.sh"_s);
    QVERIFY(startPeer({peerOption}));

    DdeClientConv conv(Service);
    conv.setServiceApplication(u"word"_s);
    QVERIFY(!conv.openLink());

    QVERIFY(!conv.isOpen());
    // The name has an owner (the peer), so the launch waits for nothing and
    // the launcher may not have noted itself yet.
    QTRY_COMPARE(launches().size(), 1);
    QCOMPARE(connects().size(), 2);
    QVERIFY(!conv.executeMacro("[EditPaste]", false));
}

void TestDdeClientConv::unansweredConnectIsBounded()
{
    QVERIFY(startPeer({u"--hang-connect"_s}));

    DdeClientConv conv(Service);
    conv.setServiceApplication(u"word"_s);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!conv.openLink());

    // The connect's own bound is two seconds.
    QVERIFY2(clock.elapsed() < 4000, "the connect waited past its bound");
    QCOMPARE(connects().size(), 1);
    QVERIFY(!conv.isOpen());
}

void TestDdeClientConv::executeSendsTheTextAndOneZero_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("a font command")
        << QByteArray("[Font \"System\",12]")
        << QByteArray::fromHex("5b466f6e74202253797374656d222c31325d00");
    QTest::newRow("paste") << QByteArray("[EditPaste]") << withZero("[EditPaste]");
    QTest::newRow("1252 bytes pass unchanged")
        << QByteArray("[Font \"Caf\xe9\x80\"]") << withZero("[Font \"Caf\xe9\x80\"]");
    QTest::newRow("an empty text is the zero alone") << QByteArray() << QByteArray(1, '\0');
    QTest::newRow("a zero byte ends the text")
        << QByteArray("[A]\0[B]", 7) << QByteArray("[A]\0", 4);
}

void TestDdeClientConv::executeSendsTheTextAndOneZero()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, data);
    QVERIFY(startPeer());
    const auto conv = openConversation();
    QVERIFY(conv);

    QVERIFY(conv->executeMacro(command, false));
    QTRY_COMPARE(executes(), QStringList{executeLine(1, data)});
}

void TestDdeClientConv::executesArriveInOrder()
{
    QVERIFY(startPeer());
    const auto conv = openConversation();
    QVERIFY(conv);

    const QList<QByteArray> commands = {"[Font \"Symbol\",24]", "[EditPaste]",
                                        "[Font \"Times New Roman\",12]"};
    for (const QByteArray& command : commands)
        QVERIFY(conv->executeMacro(command, false));

    QStringList expected;
    for (const QByteArray& command : commands)
        expected.append(executeLine(1, withZero(command)));
    QTRY_COMPARE(executes(), expected);
}

void TestDdeClientConv::executeWhileClosedSendsNothing()
{
    QVERIFY(startPeer());
    DdeClientConv conv(Service);
    QVERIFY(!conv.executeMacro("[EditPaste]", false));

    conv.setServiceApplication(u"word"_s);
    QVERIFY(conv.openLink());
    conv.closeLink();
    QVERIFY(!conv.executeMacro("[EditPaste]", false));

    QTRY_COMPARE(peerCalls(), (QStringList{u"Connect \"\""_s, u"Disconnect 1"_s}));
}

void TestDdeClientConv::executeDoesNotWaitForTheServer()
{
    QVERIFY(startPeer({u"--hang-execute"_s}));
    const auto conv = openConversation();
    QVERIFY(conv);

    // The execute goes out while a timer ticks; no tick may be held up.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start(10);
    bool sent = false;
    QTimer::singleShot(100, this, [&] { sent = conv->executeMacro("[EditPaste]", false); });
    QTest::qWait(600);

    QVERIFY(sent);
    QTRY_COMPARE(executes().size(), 1);
    QVERIFY2(longestGap < 100, qPrintable(u"the event loop stalled for %1 ms"_s.arg(longestGap)));
}

void TestDdeClientConv::waitFlag_data()
{
    QTest::addColumn<QString>("peerOption");

    QTest::newRow("the server carries it out") << QString();
    QTest::newRow("the server refuses it") << u"--refuse-execute"_s;
    QTest::newRow("the server never answers") << u"--hang-execute"_s;
}

void TestDdeClientConv::waitFlag()
{
    QFETCH(QString, peerOption);
    QVERIFY(startPeer(peerOption.isEmpty() ? QStringList() : QStringList{peerOption}));
    const auto conv = openConversation();
    QVERIFY(conv);
    conv->setExecuteTimeout(300);
    QSignalSpy completed(conv.get(), &DdeClientConv::transactionCompleted);

    QVERIFY(conv->executeMacro("[One]", true));
    QVERIFY(conv->isWaiting());
    QVERIFY(!conv->executeMacro("[Two]", false));

    QTRY_VERIFY(!conv->isWaiting());
    QCOMPARE(completed.count(), 1);
    QVERIFY(conv->isOpen());
    QVERIFY(conv->executeMacro("[Three]", false));
    QVERIFY(!conv->isWaiting());
    QTRY_COMPARE(executes(), (QStringList{executeLine(1, withZero("[One]")),
                                          executeLine(1, withZero("[Three]"))}));
}

void TestDdeClientConv::serverEndsTheConversation_data()
{
    QTest::addColumn<QStringList>("peerOptions");
    QTest::addColumn<bool>("killPeer");
    QTest::addColumn<int>("launchesToReopen");

    // The peer stays: only the signal tells.
    QTest::newRow("Disconnected") << QStringList{u"--disconnect-after"_s, u"1"_s} << false << 0;
    QTest::newRow("the server quits") << QStringList{u"--quit-after"_s, u"1"_s} << false << 1;
    // No signal: only the bus tells.
    QTest::newRow("the server is killed") << QStringList() << true << 1;
}

void TestDdeClientConv::serverEndsTheConversation()
{
    QFETCH(QStringList, peerOptions);
    QFETCH(bool, killPeer);
    QFETCH(int, launchesToReopen);
    installLauncher(u"word-peer.sh"_s);
    QVERIFY(startPeer(peerOptions));
    const auto conv = openConversation();
    QVERIFY(conv);
    QSignalSpy closed(conv.get(), &DdeClientConv::conversationClosed);

    if (killPeer)
        m_peer->kill();
    else
        QVERIFY(conv->executeMacro("[FileExit]", false));

    QTRY_VERIFY(!conv->isOpen());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(conv->ddeService(), Service);
    QCOMPARE(conv->ddeTopic(), QString());
    QVERIFY(!conv->executeMacro("[EditPaste]", false));

    QVERIFY(conv->openLink());
    QCOMPARE(launches().size(), launchesToReopen);
    QVERIFY(conv->executeMacro("[EditPaste]", false));
    QTRY_VERIFY(
        executes().contains(executeLine(launchesToReopen ? 1 : 2, withZero("[EditPaste]"))));
}

void TestDdeClientConv::otherConversationsStayOpen()
{
    QVERIFY(startPeer({u"--disconnect-after"_s, u"1"_s}));
    const auto first = openConversation();
    const auto second = openConversation();
    QVERIFY(first && second);

    QVERIFY(first->executeMacro("[FileExit]", false));
    QTRY_VERIFY(!first->isOpen());

    QVERIFY(second->isOpen());
    QVERIFY(second->executeMacro("[EditPaste]", false));
    QTRY_VERIFY(executes().contains(executeLine(2, withZero("[EditPaste]"))));
}

void TestDdeClientConv::closeLinkEndsTheConversation()
{
    installLauncher(u"word-peer.sh"_s);
    QVERIFY(startPeer());
    const auto conv = openConversation();
    QVERIFY(conv);

    conv->closeLink();

    QVERIFY(!conv->isOpen());
    QCOMPARE(conv->ddeService(), QString());
    QCOMPARE(conv->ddeTopic(), QString());
    QTRY_COMPARE(peerCalls(), (QStringList{u"Connect \"\""_s, u"Disconnect 1"_s}));
    // With no service and no topic nothing is asked and nothing launched.
    conv->setServiceApplication(u"word"_s);
    QVERIFY(!conv->openLink());
    QTest::qWait(100);
    QCOMPARE(connects().size(), 1);
    QCOMPARE(launches(), QStringList());
}

void TestDdeClientConv::closeLinkWhenNeverOpened()
{
    installLauncher(u"word-peer.sh"_s);
    DdeClientConv conv(Service);
    QSignalSpy closed(&conv, &DdeClientConv::conversationClosed);

    conv.closeLink();

    QCOMPARE(conv.ddeService(), QString());
    QCOMPARE(closed.count(), 0);
    conv.setServiceApplication(u"word"_s);
    QVERIFY(!conv.openLink());
    QCOMPARE(launches(), QStringList());
}

void TestDdeClientConv::destructionEndsTheConversation()
{
    QVERIFY(startPeer());
    auto conv = openConversation();
    QVERIFY(conv);

    conv.reset();

    QTRY_COMPARE(peerCalls(), (QStringList{u"Connect \"\""_s, u"Disconnect 1"_s}));
}

QTEST_GUILESS_MAIN(TestDdeClientConv)

#include "tst_ddeclientconv.moc"
