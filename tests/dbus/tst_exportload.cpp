// SPDX-License-Identifier: GPL-3.0-or-later
// Many exports in a row from the real main window against the test peer:
// every command of every export reaches the word processor, in the order sent,
// the clipboard holds each phrase in turn, and the program's memory stops
// growing once it is warm.
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "app/startup.h"
#include "mainwindow.h"
#include "peerprocess.h"
#include "platform/conversation/ddeclientconv.h"
#include "processmemory.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int Exports = 10000;
constexpr int WarmUp = 500;
constexpr qint64 MaxGrowthKib = 4096;

// Each export sends its own number as the export size, so that a command lost
// or overtaken shows in the peer's log as the wrong number in the wrong place.
QByteArray phraseFor(int n)
{
    return "phrase " + QByteArray::number(n) + " \xE9";
}

QStringList commandsFor(int n)
{
    const quint64 conversation = 1;
    return {peer::executeLine(conversation,
                              "[Font \"Liberation Serif\"," + QByteArray::number(n) + "]" + '\0'),
            peer::executeLine(conversation, QByteArray("[EditPaste]", 12)),
            peer::executeLine(conversation, QByteArray("[Font \"Liberation Sans\",10]", 28))};
}

} // namespace

class TestExportLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The exports themselves; the test functions judge what they left.
    void initTestCase();
    void cleanupTestCase();
    void eachExportLeftItsPhraseOnTheClipboard();
    void everyCommandArrivedInOrder();
    void memoryStopsGrowingOnceWarm();

private:
    bool exportOnce(int n);
    QStringList executes() const
    {
        return peer::startingWith(peer::readLines(m_log), u"Execute"_s);
    }

    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<peer::Process> m_peer;
    std::unique_ptr<Program> m_program;
    PhraseBox* m_memo = nullptr;
    QToolButton* m_export = nullptr;
    QComboBox* m_exportSize = nullptr;
    // The first export that went wrong, 0 for none.
    int m_wrongExport = 0;
    QString m_wrongClipboard;
    qint64 m_warmKib = 0;
    qint64 m_endKib = 0;
};

void TestExportLoad::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    qputenv("PATH", m_dir.path().toLocal8Bit());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    m_log = m_dir.filePath(u"peer.log"_s);
    m_peer = std::make_unique<peer::Process>(m_log, QStringList{u"--lifetime"_s, u"600000"_s});
    QVERIFY(m_peer->isServing());
    m_program = startProgramWith(m_dir.path(), "[ExportFont]\nFont=Liberation Serif\nSize=12\n"
                                               "[BaseFont]\nFont=Liberation Sans\nSize=10\n");
    QVERIFY(m_program);
    QVERIFY(m_program->main->findChild<DdeClientConv*>()->isOpen());
    m_memo = m_program->main->findChild<PhraseBox*>(u"OutputMemo1"_s);
    m_export = m_program->main->findChild<QToolButton*>(u"SpeedButton2"_s);
    m_exportSize = m_program->main->findChild<QComboBox*>(u"ExportSizeComboBox"_s);
    QVERIFY(m_memo && m_export && m_exportSize);

    for (int n = 1; n <= Exports && m_wrongExport == 0; ++n) {
        if (!exportOnce(n)) {
            m_wrongExport = n;
            m_wrongClipboard = QGuiApplication::clipboard()->text();
        }
        if (n == WarmUp)
            m_warmKib = memory::residentKib();
    }
    m_endKib = memory::residentKib();
    qInfo("resident %lld KiB after %d exports, %lld KiB after %d, peak %lld KiB", m_warmKib, WarmUp,
          m_endKib, Exports, memory::peakResidentKib());
}

void TestExportLoad::cleanupTestCase()
{
    m_program.reset();
    m_peer.reset();
}

// As the user does it: back from the icon, the phrase typed, Export clicked.
bool TestExportLoad::exportOnce(int n)
{
    m_program->main->showNormal();
    m_exportSize->setEditText(QString::number(n));
    m_memo->setSelText(phraseFor(n));
    QTest::mouseClick(m_export, Qt::LeftButton);
    // The peer's replies are taken as they come, as the message loop would.
    QCoreApplication::processEvents();
    return m_memo->text().isEmpty() && m_program->main->isMinimized() &&
           QGuiApplication::clipboard()->text() == CodePage().toText(phraseFor(n));
}

void TestExportLoad::eachExportLeftItsPhraseOnTheClipboard()
{
    QVERIFY2(m_wrongExport == 0,
             qPrintable(u"export %1 left the phrase box, the window or the clipboard wrong; "
                        "the clipboard holds \"%2\""_s.arg(m_wrongExport)
                            .arg(m_wrongClipboard)));
}

void TestExportLoad::everyCommandArrivedInOrder()
{
    QTRY_COMPARE_WITH_TIMEOUT(executes().size(), 3 * Exports, 30000);
    const QStringList received = executes();
    for (int n = 1; n <= Exports; ++n) {
        const QStringList expected = commandsFor(n);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(received[3 * (n - 1) + i], expected[i]);
    }
    // All on the one conversation of the first activation.
    QCOMPARE(peer::startingWith(peer::readLines(m_log), u"Connect"_s).size(), 1);
    QVERIFY(m_program->main->findChild<DdeClientConv*>()->isOpen());
}

// Once warm, the program keeps for each export only what the phrase box's
// document keeps of every edit for Undo: the phrase's characters and its undo
// steps, about 130 bytes for these phrases, some 1.2 MiB over the last 9500
// exports. A leak of one small object per command (a pending call, a
// message, a copy of the phrase on its way to the clipboard: 100 to 300
// bytes) would add 3 to 9 MiB. The resident set is measured in pages and
// grows in steps of the allocator's, so the bound leaves room.
void TestExportLoad::memoryStopsGrowingOnceWarm()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory in quarantine: the resident set only grows");
#endif
    QVERIFY(m_warmKib > 0 && m_endKib > 0);
    QVERIFY2(m_endKib - m_warmKib < MaxGrowthKib,
             qPrintable(u"%1 KiB after %2 exports, %3 KiB after %4"_s.arg(m_warmKib)
                            .arg(WarmUp)
                            .arg(m_endKib)
                            .arg(Exports)));
}

QTEST_MAIN(TestExportLoad)
#include "tst_exportload.moc"
