// SPDX-License-Identifier: GPL-3.0-or-later
// The program's link to the word processor and its export, against the test
// peer on a private session bus: what the peer receives, byte for byte.
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "app/startup.h"
#include "mainwindow.h"
#include "peerprocess.h"
#include "platform/conversation/ddeclientconv.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestWordLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstShowOpensTheLink();
    void exportSendsThreeCommands_data();
    void exportSendsThreeCommands();
    void exportPokesThePhraseFirst_data();
    void exportPokesThePhraseFirst();
    void exportPokesTheWholePhrase();
    void exportWithoutAConversationPokesNothing();
    void linkWhileOpenDoesNothing();
    void exitEndsTheConversation();
    void exportNeverWaitsForTheWordProcessor();
    void linkAfterTheWordProcessorQuit();

private:
    void startPeer(const QStringList& options = {});
    void startProgram(const QByteArray& settings = QByteArray());
    QStringList calls() const { return peer::readLines(m_log); }
    QStringList calls(const QString& kind) const { return peer::startingWith(calls(), kind); }
    void exportPhrase(const QByteArray& phrase);
    QComboBox* box(const char* name) const
    {
        return m_program->main->findChild<QComboBox*>(QString::fromLatin1(name));
    }
    DdeClientConv* conversation() const { return m_program->main->findChild<DdeClientConv*>(); }

    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<peer::Process> m_peer;
    std::unique_ptr<Program> m_program;
};

void TestWordLink::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    // Nothing to launch: the peer is started by the tests themselves.
    qputenv("PATH", m_dir.path().toLocal8Bit());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestWordLink::init()
{
    m_log = m_dir.filePath(u"peer-%1.log"_s.arg(QString::fromLatin1(QTest::currentTestFunction())));
    QFile::remove(m_log);
}

void TestWordLink::cleanup()
{
    m_program.reset();
    m_peer.reset();
}

void TestWordLink::startPeer(const QStringList& options)
{
    m_peer = std::make_unique<peer::Process>(m_log, options);
    QVERIFY(m_peer->isServing());
}

void TestWordLink::startProgram(const QByteArray& settings)
{
    m_program = startProgramWith(m_dir.path(), settings);
    QVERIFY(m_program);
}

void TestWordLink::exportPhrase(const QByteArray& phrase)
{
    auto* memo = m_program->main->findChild<PhraseBox*>(u"OutputMemo1"_s);
    memo->setSelText(phrase);
    m_program->main->findChild<QAction*>(u"Export1"_s)->trigger();
}

void TestWordLink::firstShowOpensTheLink()
{
    startPeer();
    startProgram();
    QVERIFY(conversation()->isOpen());
    QCOMPARE(calls(), QStringList(u"Connect \"\""_s));
}

void TestWordLink::exportSendsThreeCommands_data()
{
    QTest::addColumn<QString>("exportSize");
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("System 12, Arial 10") << u"12"_s << QByteArray("[Font \"System\",12]");
    QTest::newRow("a size that is no number goes as it is")
        << u"abc"_s << QByteArray("[Font \"System\",abc]");
    QTest::newRow("an empty size") << QString() << QByteArray("[Font \"System\",]");
}

void TestWordLink::exportSendsThreeCommands()
{
    QFETCH(QString, exportSize);
    QFETCH(QByteArray, first);
    startPeer();
    startProgram("[ExportFont]\nFont=System\nSize=12\n[BaseFont]\nFont=Arial\nSize=10\n");
    box("ExportSizeComboBox")->setEditText(exportSize);
    exportPhrase("qw\xE9");
    const quint64 id = 1;
    QTRY_COMPARE(calls(u"Execute"_s),
                 (QStringList{peer::executeLine(id, first + '\0'),
                              peer::executeLine(id, QByteArray("[EditPaste]", 12)),
                              peer::executeLine(id, QByteArray("[Font \"Arial\",10]", 18))}));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"qw\u00E9"_s);
    QTRY_VERIFY(m_program->main->isMinimized());
}

// The phrase's bytes go to the word processor as the Clipboard item before
// the commands that paste it; a server that has no pokes gets the same three
// commands all the same.
void TestWordLink::exportPokesThePhraseFirst_data()
{
    QTest::addColumn<QStringList>("peerOptions");
    QTest::newRow("a server that takes pokes") << QStringList();
    QTest::newRow("a server that has no Poke") << QStringList{u"--no-poke"_s};
}

void TestWordLink::exportPokesThePhraseFirst()
{
    QFETCH(QStringList, peerOptions);
    startPeer(peerOptions);
    startProgram("[ExportFont]\nFont=System\nSize=12\n[BaseFont]\nFont=Arial\nSize=10\n");
    const QByteArray phrase("a\x80\xE9\x01z");
    exportPhrase(phrase);
    const auto transactions = [this] {
        QStringList lines = calls();
        lines.removeIf([](const QString& line) {
            return !line.startsWith(u"Poke"_s) && !line.startsWith(u"Execute"_s);
        });
        return lines;
    };
    QTRY_COMPARE(transactions(),
                 (QStringList{peer::pokeLine(1, phrase),
                              peer::executeLine(1, QByteArray("[Font \"System\",12]") + '\0'),
                              peer::executeLine(1, QByteArray("[EditPaste]", 12)),
                              peer::executeLine(1, QByteArray("[Font \"Arial\",10]", 18))}));
    QTRY_VERIFY(m_program->main->isMinimized());
    // A second export after the refusal pokes again.
    m_program->main->showNormal();
    exportPhrase("b");
    QTRY_COMPARE(calls(u"Poke"_s).size(), 2);
    QCOMPARE(calls(u"Poke"_s).last(), peer::pokeLine(1, "b"));
}

// The poke carries what the clipboard holds, however long the phrase.
void TestWordLink::exportPokesTheWholePhrase()
{
    startPeer();
    startProgram("[ExportFont]\nFont=System\nSize=12\n");
    const QByteArray phrase = QByteArray("abc\xE9").repeated(100);
    exportPhrase(phrase);
    QTRY_COMPARE(calls(u"Poke"_s).size(), 1);
    QCOMPARE(calls(u"Poke"_s).first(), peer::pokeLine(1, phrase));
    QCOMPARE(QGuiApplication::clipboard()->text().size(), phrase.size());
}

void TestWordLink::exportWithoutAConversationPokesNothing()
{
    startProgram();
    QVERIFY(!conversation()->isOpen());
    startPeer();
    exportPhrase("abc");
    QTRY_VERIFY(m_program->main->isMinimized());
    QTest::qWait(200);
    QCOMPARE(calls(), QStringList());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"abc"_s);
}

void TestWordLink::linkWhileOpenDoesNothing()
{
    startPeer();
    startProgram();
    m_program->main->findChild<QAction*>(u"Link1"_s)->trigger();
    QTest::mouseClick(m_program->main->findChild<QWidget*>(u"SpeedButton1"_s), Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(calls(u"Connect"_s).size(), 1);
}

void TestWordLink::exitEndsTheConversation()
{
    startPeer();
    startProgram();
    m_program->main->findChild<QAction*>(u"Exit1"_s)->trigger();
    QTRY_COMPARE(calls(u"Disconnect"_s), QStringList(u"Disconnect 1"_s));
    QVERIFY(!conversation()->isOpen());
}

// A word processor that never answers: export returns at once and the
// window keeps running its events.
void TestWordLink::exportNeverWaitsForTheWordProcessor()
{
    startPeer({u"--hang-execute"_s});
    startProgram();
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, gap.restart()); });
    gap.start();
    ticker.start(10);
    exportPhrase("abc");
    QTRY_COMPARE(calls(u"Execute"_s).size(), 3);
    QTest::qWait(300);
    QVERIFY2(longest < 100, qPrintable(QString::number(longest)));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"abc"_s);
}

// The word processor quits after the third command: the conversation ends;
// the next Link connects to the new one.
void TestWordLink::linkAfterTheWordProcessorQuit()
{
    startPeer({u"--quit-after"_s, u"3"_s});
    startProgram();
    exportPhrase("abc");
    QTRY_VERIFY(!conversation()->isOpen());
    startPeer();
    m_program->main->findChild<QAction*>(u"Link1"_s)->trigger();
    QVERIFY(conversation()->isOpen());
    QCOMPARE(calls(u"Connect"_s).size(), 2);
    exportPhrase("d");
    QTRY_COMPARE(calls(u"Execute"_s).size(), 6);
}

QTEST_MAIN(TestWordLink)
#include "tst_wordlink.moc"
