// SPDX-License-Identifier: GPL-3.0-or-later
// Link and Export in the real main window against word processors that
// misbehave: servers that hang, answer with the wrong types, flood signals or
// die half-way through an export, and launchers that never come up. Whatever
// they do, the window keeps answering, the phrase reaches the clipboard, no
// conversation is left behind, nothing is reported to the user, and once a
// working word processor is there the next Link opens exactly one
// conversation with it.
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "peerprocess.h"
#include "platform/conversation/ddeclientconv.h"
#include "platform/conversation/ddenames.h"
#include "platform/core/settings.h"
#include "platform/forms/errorbox.h"
#include "platform/forms/messagedlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// How long the window may go without running its events: beyond it, it has
// stopped answering.
constexpr qint64 LongestStallMs = 100;
// Long enough for a launched peer to take its name on a busy machine, short
// enough for a launcher that never does.
constexpr int LaunchTimeoutMs = 1500;
constexpr int FloodSize = 5000;

const QByteArray Phrase = "qw\xE9";
const QString PhraseText = u"qw\u00E9"_s;

// The longest time between two runs of a 10 ms timer from start() to stop():
// how long the event loop was held up.
class StallMeter {
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_sinceTick.start();
        m_ticker.start(10);
    }
    // A hold-up that lasted to the end counts too.
    qint64 stop()
    {
        tick();
        m_ticker.stop();
        return m_longest;
    }

private:
    void tick() { m_longest = std::max(m_longest, m_sinceTick.restart()); }

    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

QList<int> numbers(const QStringList& lines)
{
    QList<int> values;
    for (const QString& line : lines)
        values.append(line.toInt());
    return values;
}

// The three commands of an export with the window's fonts, as the peer logs them.
QStringList exportLines(quint64 conversation)
{
    return {peer::executeLine(conversation, QByteArray("[Font \"System\",12]", 19)),
            peer::executeLine(conversation, QByteArray("[EditPaste]", 12)),
            peer::executeLine(conversation, QByteArray("[Font \"Arial\",10]", 18))};
}

} // namespace

class TestExportFaults : public QObject, protected QDBusContext {
    Q_OBJECT
public Q_SLOTS:
    // What the bus delivers to this connection, from anyone.
    void noteDisconnected(qulonglong);
    void noteOwnerChange(const QString& name, const QString& oldOwner, const QString& newOwner);

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void linkToAFaultyServer_data();
    void linkToAFaultyServer();
    void exportToAFaultyServer_data();
    void exportToAFaultyServer();

private:
    void installWord(const QString& fixture, bool executable = true);
    void startPeer(const QStringList& options);
    void killLaunched();
    void recover();
    qint64 stallDuring(
        const std::function<void()>& action,
        const std::function<bool()>& done = [] { return true; });
    void link();
    void exportPhrase();
    void closeModalBox();

    DdeClientConv* conversation() const { return m_main->findChild<DdeClientConv*>(); }
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QString file(const QString& name) const { return m_dir->filePath(name); }
    QStringList launches() const { return peer::readLines(file(u"launches"_s)); }
    QStringList calls(const QString& log, const QString& kind) const
    {
        return peer::startingWith(peer::readLines(file(log)), kind);
    }
    QList<int> openCounts(const QString& log) const { return numbers(peer::readLines(file(log))); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TOrvalis> m_main;
    std::unique_ptr<peer::Process> m_peer;
    std::unique_ptr<peer::Process> m_bystander;
    qsizetype m_launchesKilled = 0;
    StallMeter m_meter;
    QTimer m_modalWatch;
    QStringList m_messages;
    int m_disconnectedSeen = 0;
    int m_forgedOwnerChangesSeen = 0;
};

void TestExportFaults::noteDisconnected(qulonglong)
{
    ++m_disconnectedSeen;
}

void TestExportFaults::noteOwnerChange(const QString& name, const QString&, const QString&)
{
    if (name == DdeNames::busNameFor(peer::Service) &&
        message().service() != u"org.freedesktop.DBus"_s)
        ++m_forgedOwnerChangesSeen;
}

void TestExportFaults::initTestCase()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "needs a session bus of its own");
    qputenv("ORVALIS_TEST_PEER", ORVALIS_TEST_PEER);
    // Without a sender in the match the bus hands this connection every such
    // signal, whoever sends it: the window's conversation, on the same
    // connection, must pick out the name's owner by itself.
    QVERIFY(bus.connect(QString(), u"/org/orvalis/DDE"_s, u"org.orvalis.DDE.Server"_s,
                        u"Disconnected"_s, this, SLOT(noteDisconnected(qulonglong))));
    QVERIFY(bus.connect(QString(), u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s,
                        u"NameOwnerChanged"_s, this,
                        SLOT(noteOwnerChange(QString, QString, QString))));
    MessageDlg::setHandler([this](const QString& caption, const QString& text) {
        m_messages.append(caption + u": "_s + text);
    });
    ErrorBox::setHandler([this](const QString& text) { m_messages.append(text); });
    // Any other box would stop the test: it is noted and closed.
    connect(&m_modalWatch, &QTimer::timeout, this, &TestExportFaults::closeModalBox);
    m_modalWatch.start(50);
}

void TestExportFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"bin"_s));
    m_launchesKilled = 0;
    m_messages.clear();
    m_disconnectedSeen = 0;
    m_forgedOwnerChangesSeen = 0;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
    // Only the launchers that a test installs can be found.
    qputenv("PATH", QFile::encodeName(file(u"bin"_s)));
    qputenv("ORVALIS_LAUNCH_LOG", QFile::encodeName(file(u"launches"_s)));
    const QStringList launched = {u"--service"_s,      peer::Service,   u"--log"_s,
                                  file(u"word.log"_s), u"--open-log"_s, file(u"word.open"_s),
                                  u"--lifetime"_s,     u"30000"_s};
    qputenv("ORVALIS_PEER_ARGS", launched.join(u' ').toUtf8());

    // Nothing answers and nothing can be launched: the first show's link
    // fails at once, before the time limits can be shortened.
    StoredSettings settings;
    settings.exportFontName = u"System"_s;
    settings.exportFontSize = 12;
    settings.wpFontName = u"Arial"_s;
    settings.wpFontSize = 10;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
    QVERIFY(!conversation()->isOpen());
    conversation()->setLaunchTimeout(LaunchTimeoutMs);
    conversation()->setExecuteTimeout(3000);
}

void TestExportFaults::cleanup()
{
    m_main.reset();
    m_peer.reset();
    m_bystander.reset();
    killLaunched();
    QTRY_VERIFY(!peer::serviceIsUp());
    m_dir.reset();
}

void TestExportFaults::installWord(const QString& fixture, bool executable)
{
    const QString target = file(u"bin/word"_s);
    QFile::remove(target);
    QVERIFY(QFile::copy(QStringLiteral(ORVALIS_PEER_FIXTURES "/") + fixture, target));
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(target, permissions));
}

void TestExportFaults::startPeer(const QStringList& options)
{
    m_peer = std::make_unique<peer::Process>(
        file(u"peer.log"_s), QStringList{u"--open-log"_s, file(u"peer.open"_s)} + options);
    QVERIFY(m_peer->isServing());
}

void TestExportFaults::killLaunched()
{
    const QStringList launched = launches();
    for (qsizetype i = m_launchesKilled; i < launched.size(); ++i) {
        // Never 0 or below: that would reach a whole process group.
        if (const int pid = launched.at(i).section(u' ', 0, 0).toInt(); pid > 0)
            ::kill(pid, SIGKILL);
    }
    m_launchesKilled = launched.size();
}

// The longest hold-up of the event loop while the action ran and the loop
// then waited for done(); -1 when done() did not hold within five seconds.
qint64 TestExportFaults::stallDuring(const std::function<void()>& action,
                                     const std::function<bool()>& done)
{
    m_meter.start();
    action();
    const bool finished = QTest::qWaitFor(done, 5000);
    const qint64 longest = m_meter.stop();
    return finished ? longest : -1;
}

void TestExportFaults::link()
{
    m_main->findChild<QAction*>(u"Link1"_s)->trigger();
}

void TestExportFaults::exportPhrase()
{
    memo()->setSelText(Phrase);
    m_main->findChild<QAction*>(u"Export1"_s)->trigger();
}

void TestExportFaults::closeModalBox()
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box)
        return;
    const auto* messageBox = qobject_cast<QMessageBox*>(box);
    m_messages.append(box->windowTitle() + u": "_s + (messageBox ? messageBox->text() : QString()));
    box->close();
}

// The faulty server and launcher are gone and a working word processor is on
// PATH: one Link opens exactly one conversation with it, and an export
// reaches it.
void TestExportFaults::recover()
{
    m_peer.reset();
    m_bystander.reset();
    killLaunched();
    QTRY_VERIFY(!peer::serviceIsUp());
    QTRY_VERIFY(!conversation()->isOpen());
    installWord(u"word-peer.sh"_s);
    const qsizetype launchesBefore = launches().size();

    const qint64 linkStall = stallDuring([this] { link(); });
    QVERIFY2(linkStall <= LongestStallMs,
             qPrintable(u"Link held the window up for %1 ms"_s.arg(linkStall)));
    QVERIFY(conversation()->isOpen());
    QCOMPARE(launches().size(), launchesBefore + 1);
    QCOMPARE(calls(u"word.log"_s, u"Connect"_s).size(), 1);

    const qint64 exportStall =
        stallDuring([this] { exportPhrase(); },
                    [this] { return calls(u"word.log"_s, u"Execute"_s).size() >= 3; });
    QVERIFY2(exportStall >= 0, "what the export leads to never came");
    QVERIFY2(exportStall <= LongestStallMs,
             qPrintable(u"Export held the window up for %1 ms"_s.arg(exportStall)));
    QCOMPARE(calls(u"word.log"_s, u"Execute"_s), exportLines(1));
    QCOMPARE(QGuiApplication::clipboard()->text(), PhraseText);
    QCOMPARE(openCounts(u"word.open"_s), (QList<int>{0, 1}));
    QCOMPARE(m_messages, QStringList());
}

void TestExportFaults::linkToAFaultyServer_data()
{
    // The server is started first with peerOptions (none when empty); `word`
    // on PATH is the given launcher (none when empty).
    QTest::addColumn<QStringList>("peerOptions");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("wordIsExecutable");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("connects");
    QTest::addColumn<int>("launches");
    // The server's number of open conversations, each time it changed.
    QTest::addColumn<QList<int>>("openCounts");

    const QList<int> none{0};
    QTest::newRow("Connect never answered")
        << QStringList{u"--hang-connect"_s} << QString() << true << false << 1 << 0 << none;
    QTest::newRow("Connect answered after the connect gave up")
        << QStringList{u"--delay-connect"_s, u"2300"_s} << QString() << true << false << 1 << 0
        << QList<int>{0, 1, 0};
    QTest::newRow("Connect answers a string") << QStringList{u"--connect-reply"_s, u"string"_s}
                                              << QString() << true << false << 1 << 0 << none;
    QTest::newRow("Connect answers -1") << QStringList{u"--connect-reply"_s, u"negative"_s}
                                        << QString() << true << false << 1 << 0 << none;
    QTest::newRow("Connect answers two ids") << QStringList{u"--connect-reply"_s, u"several"_s}
                                             << QString() << true << false << 1 << 0 << none;
    QTest::newRow("Connect answers nothing") << QStringList{u"--connect-reply"_s, u"empty"_s}
                                             << QString() << true << false << 1 << 0 << none;
    QTest::newRow("Connect answers the largest id")
        << QStringList{u"--connect-reply"_s, u"largest"_s} << QString() << true << true << 1 << 0
        << QList<int>{0, 1};
    QTest::newRow("the name's owner serves no object")
        << QStringList{u"--no-object"_s} << QString() << true << false << 0 << 0 << none;
    QTest::newRow("word never exits and never takes the name")
        << QStringList() << u"word-sleeps.sh"_s << true << false << 0 << 1 << QList<int>();
    QTest::newRow("word exits at once")
        << QStringList() << u"word-exits.sh"_s << true << false << 0 << 1 << QList<int>();
    QTest::newRow("word is not executable")
        << QStringList() << u"word-peer.sh"_s << false << false << 0 << 0 << QList<int>();
}

void TestExportFaults::linkToAFaultyServer()
{
    QFETCH(QStringList, peerOptions);
    QFETCH(QString, word);
    QFETCH(bool, wordIsExecutable);
    QFETCH(bool, opens);
    QFETCH(int, connects);
    QFETCH(int, launches);
    QFETCH(QList<int>, openCounts);
    if (!peerOptions.isEmpty())
        startPeer(peerOptions);
    if (!word.isEmpty())
        installWord(word, wordIsExecutable);

    const qint64 linkStall = stallDuring([this] { link(); });
    QVERIFY2(linkStall <= LongestStallMs,
             qPrintable(u"Link held the window up for %1 ms"_s.arg(linkStall)));
    QCOMPARE(conversation()->isOpen(), opens);
    QCOMPARE(calls(u"peer.log"_s, u"Connect"_s).size(), connects);
    QCOMPARE(this->launches().size(), launches);
    // A late answer comes after the Link: it must not leave the server
    // holding a conversation.
    QTRY_COMPARE(this->openCounts(u"peer.open"_s), openCounts);

    const int executes = opens ? 3 : 0;
    const qint64 exportStall = stallDuring(
        [this] { exportPhrase(); },
        [this, executes] { return calls(u"peer.log"_s, u"Execute"_s).size() >= executes; });
    QVERIFY2(exportStall >= 0, "what the export leads to never came");
    QVERIFY2(exportStall <= LongestStallMs,
             qPrintable(u"Export held the window up for %1 ms"_s.arg(exportStall)));
    QCOMPARE(QGuiApplication::clipboard()->text(), PhraseText);
    QVERIFY(memo()->document()->isEmpty());
    QTRY_VERIFY(m_main->isMinimized());
    if (opens)
        QCOMPARE(calls(u"peer.log"_s, u"Execute"_s), exportLines(~quint64(0)));
    else
        QCOMPARE(calls(u"peer.log"_s, u"Execute"_s), QStringList());
    QCOMPARE(m_messages, QStringList());

    recover();
}

void TestExportFaults::exportToAFaultyServer_data()
{
    // The server is started with peerOptions and linked to; a bystander, when
    // it has options, starts after the link and serves no name.
    QTest::addColumn<QStringList>("peerOptions");
    QTest::addColumn<QStringList>("bystanderOptions");
    QTest::addColumn<int>("executes");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QList<int>>("openCounts");
    QTest::addColumn<int>("disconnectedSeen");
    QTest::addColumn<int>("forgedOwnerChangesSeen");

    const QString flood = QString::number(FloodSize);
    const QList<int> opened{0, 1};
    QTest::newRow("Execute never answered")
        << QStringList{u"--hang-execute"_s} << QStringList() << 3 << true << opened << 0 << 0;
    QTest::newRow("Execute answers with values") << QStringList{u"--execute-reply"_s, u"value"_s}
                                                 << QStringList() << 3 << true << opened << 0 << 0;
    QTest::newRow("Execute answers an error the contract does not name")
        << QStringList{u"--execute-reply"_s, u"foreign-error"_s} << QStringList() << 3 << true
        << opened << 0 << 0;
    QTest::newRow("Disconnected thousands of times for its conversation")
        << QStringList{u"--flood"_s, flood} << QStringList() << 3 << false << QList<int>{0, 1, 0}
        << FloodSize << 0;
    QTest::newRow("Disconnected thousands of times for unknown conversations")
        << QStringList{u"--flood"_s, flood, u"--flood-ids"_s, u"unknown"_s} << QStringList() << 3
        << true << opened << FloodSize << 0;
    QTest::newRow("a bystander sends Disconnected for the conversation")
        << QStringList()
        << QStringList{u"--no-name"_s, u"--flood"_s,       flood,   u"--flood-ids"_s,
                       u"1"_s,         u"--flood-delay"_s, u"100"_s}
        << 3 << true << opened << FloodSize << 0;
    QTest::newRow("a bystander says the name lost its owner")
        << QStringList() << QStringList{u"--no-name"_s, u"--forge-owner-change"_s, u"--flood"_s,
                                        flood,          u"--flood-delay"_s,        u"100"_s}
        << 3 << true << opened << 0 << FloodSize;
    QTest::newRow("dies after the first command")
        << QStringList{u"--die-after"_s, u"1"_s} << QStringList() << 1 << false << opened << 0 << 0;
    QTest::newRow("dies after the second command")
        << QStringList{u"--die-after"_s, u"2"_s} << QStringList() << 2 << false << opened << 0 << 0;
}

void TestExportFaults::exportToAFaultyServer()
{
    QFETCH(QStringList, peerOptions);
    QFETCH(QStringList, bystanderOptions);
    QFETCH(int, executes);
    QFETCH(bool, staysOpen);
    QFETCH(QList<int>, openCounts);
    QFETCH(int, disconnectedSeen);
    QFETCH(int, forgedOwnerChangesSeen);
    startPeer(peerOptions);
    const qint64 linkStall = stallDuring([this] { link(); });
    QVERIFY2(linkStall <= LongestStallMs,
             qPrintable(u"Link held the window up for %1 ms"_s.arg(linkStall)));
    QVERIFY(conversation()->isOpen());
    if (!bystanderOptions.isEmpty()) {
        m_bystander = std::make_unique<peer::Process>(file(u"bystander.log"_s), bystanderOptions);
        QVERIFY(m_bystander->isServing());
    }

    const qint64 exportStall =
        stallDuring([this] { exportPhrase(); },
                    [&] {
                        return calls(u"peer.log"_s, u"Execute"_s).size() >= executes &&
                               m_disconnectedSeen >= disconnectedSeen &&
                               m_forgedOwnerChangesSeen >= forgedOwnerChangesSeen &&
                               conversation()->isOpen() == staysOpen;
                    });
    QVERIFY2(exportStall >= 0, "what the export leads to never came");
    QVERIFY2(exportStall <= LongestStallMs,
             qPrintable(u"Export held the window up for %1 ms"_s.arg(exportStall)));
    QCOMPARE(QGuiApplication::clipboard()->text(), PhraseText);
    QVERIFY(memo()->document()->isEmpty());
    QTRY_VERIFY(m_main->isMinimized());
    QCOMPARE(calls(u"peer.log"_s, u"Execute"_s), exportLines(1).mid(0, executes));
    QCOMPARE(conversation()->isOpen(), staysOpen);
    QCOMPARE(this->openCounts(u"peer.open"_s), openCounts);
    QCOMPARE(m_disconnectedSeen, disconnectedSeen);
    QCOMPARE(m_forgedOwnerChangesSeen, forgedOwnerChangesSeen);
    QCOMPARE(m_messages, QStringList());

    recover();
}

QTEST_MAIN(TestExportFaults)
#include "tst_exportfaults.moc"
