// SPDX-License-Identifier: GPL-3.0-or-later
// Exports by the thousand from the real main window, and the memory they
// leave behind. Each export is done as the user does it: the window restored,
// a phrase of its own typed in, the export button clicked.
//
//   bench_load peer [N [PEER]]      - N exports (default 10000) against the
//                                     test peer, which answers every command;
//                                     the resident set of this process every
//                                     500 exports, and at the end the peer's
//                                     log must hold every command in order
//   bench_load companion WORD [N]   - N exports (default 1000) against the
//                                     companion WORD driving LibreOffice
//                                     Writer on an office profile of its own,
//                                     each export waited for until its three
//                                     commands are carried out; the resident
//                                     sets of this process, the companion and
//                                     soffice.bin every 100 exports, and at the
//                                     end the document, read back through UNO,
//                                     must hold every phrase in order in the
//                                     export font
//
// Against the peer each export sends its number as the export size
// ("[Font "...",17]"), so a command lost or overtaken shows in the peer's log;
// the phrases are "p0001 ", "p0002 " ..., so the document shows the same. PEER is the test peer's
// program, by default the one built with the bench. Run on a session bus of its own
// (dbus-run-session), the companion mode under Xvfb: the office pastes from
// this process's clipboard.
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "app/startup.h"
#include "benchsupport.h"
#include "officeprobe.h"
#include "platform/conversation/ddeclientconv.h"
#include "processmemory.h"
#include "word/writer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const FontCommand ExportFont{u"Liberation Sans"_s, 14};
const FontCommand WordProcessorFont{u"Liberation Serif"_s, 10};
const QByteArray Settings("[ExportFont]\nFont=Liberation Sans\nSize=14\n"
                          "[BaseFont]\nFont=Liberation Serif\nSize=10\n");
constexpr int OfficeWaitMs = 120000;

QByteArray phraseFor(int n)
{
    return QByteArray::number(n).rightJustified(4, '0').prepend('p').append(' ');
}

// The three commands of export n, as the peer logs them.
QStringList commandsFor(int n)
{
    auto line = [](const QByteArray& data) {
        return u"Execute 1 "_s + QString::fromLatin1(data.toHex());
    };
    return {line("[Font \"Liberation Sans\"," + QByteArray::number(n) + "]" + '\0'),
            line(QByteArray("[EditPaste]") + '\0'),
            line(QByteArray("[Font \"Liberation Serif\",10]") + '\0')};
}

// The main window, shown and activated: the activation opened the link.
class Window {
public:
    bool start()
    {
        m_program = startProgram();
        showProgram(*m_program);
        if (!QTest::qWaitForWindowActive(m_program->main.get())) {
            std::fprintf(stderr, "the main window was not activated\n");
            return false;
        }
        m_conversation = m_program->main->findChild<DdeClientConv*>();
        if (!m_conversation->isOpen()) {
            std::fprintf(stderr, "the conversation is closed\n");
            return false;
        }
        QObject::connect(m_conversation, &DdeClientConv::transactionCompleted,
                         [this] { ++m_completed; });
        m_memo = m_program->main->findChild<PhraseBox*>(u"OutputMemo1"_s);
        m_export = m_program->main->findChild<QToolButton*>(u"SpeedButton2"_s);
        m_exportSize = m_program->main->findChild<QComboBox*>(u"ExportSizeComboBox"_s);
        return true;
    }

    // Export n, with n as the export size if asked; false when it left the
    // phrase box, the window or the clipboard wrong.
    bool exportPhrase(int n, bool numberAsSize)
    {
        m_program->main->showNormal();
        if (numberAsSize)
            m_exportSize->setEditText(QString::number(n));
        m_memo->setSelText(phraseFor(n));
        QTest::mouseClick(m_export, Qt::LeftButton);
        if (m_memo->text().isEmpty() && m_program->main->isMinimized() &&
            QGuiApplication::clipboard()->text() == QString::fromLatin1(phraseFor(n)))
            return true;
        std::fprintf(stderr, "export %d left the phrase box, the window or the clipboard wrong\n",
                     n);
        return false;
    }

    // Replies to the commands sent (or their time ran out).
    qint64 completed() const { return m_completed; }
    bool isLinked() const { return m_conversation->isOpen(); }

private:
    std::unique_ptr<Program> m_program;
    DdeClientConv* m_conversation = nullptr;
    PhraseBox* m_memo = nullptr;
    QToolButton* m_export = nullptr;
    QComboBox* m_exportSize = nullptr;
    qint64 m_completed = 0;
};

bool receivedInOrder(const QString& log, int exports)
{
    const qsizetype expected = qsizetype(exports) * 3;
    // Short or not, the log is judged below.
    (void)QTest::qWaitFor([&] { return bench::executeLines(log).size() >= expected; }, 30000);
    const QStringList lines = bench::executeLines(log);
    for (int n = 1; n <= exports && 3 * n <= lines.size(); ++n) {
        const QStringList commands = commandsFor(n);
        for (int i = 0; i < 3; ++i) {
            if (lines[3 * (n - 1) + i] != commands[i]) {
                std::fprintf(stderr, "command %d of export %d out of order: %s\n", i + 1, n,
                             qPrintable(lines[3 * (n - 1) + i]));
                return false;
            }
        }
    }
    std::printf("the peer received %lld commands, %lld expected, in order\n",
                qlonglong(lines.size()), qlonglong(expected));
    return lines.size() == expected;
}

QString peerProgram(const QStringList& arguments)
{
    if (arguments.size() > 3)
        return arguments[3];
#ifdef ORVALIS_TEST_PEER
    return QStringLiteral(ORVALIS_TEST_PEER);
#else
    return QString();
#endif
}

int againstPeer(const QStringList& arguments)
{
    const int exports = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 10000;
    const QString program = peerProgram(arguments);
    if (!bench::readyForPeer(program))
        return 1;
    QTemporaryDir dir;
    if (!bench::prepareEnvironment(dir, Settings))
        return 1;
    const QString log = dir.filePath(u"peer.log"_s);
    bench::Peer peer(program, log);
    Window window;
    if (!peer.isServing() || !window.start())
        return 1;

    constexpr int Every = 500;
    auto inBlock = [](int n) { return (n - 1) % Every + 1; };
    std::printf("%8s %12s %12s %12s %14s\n", "exports", "VmRSS KiB", "growth KiB", "VmHWM KiB",
                "ms per export");
    const qint64 startKib = memory::residentKib();
    qint64 warmKib = 0;
    QElapsedTimer block;
    block.start();
    for (int n = 1; n <= exports; ++n) {
        if (!window.exportPhrase(n, true))
            return 1;
        // The peer's replies are taken as they come, as the message loop would.
        QCoreApplication::processEvents();
        if (n % Every != 0 && n != exports)
            continue;
        const qint64 kib = memory::residentKib();
        if (n == Every)
            warmKib = kib;
        std::printf("%8d %12lld %12lld %12lld %14.3f\n", n, kib, kib - startKib,
                    memory::peakResidentKib(), double(block.nsecsElapsed()) / 1e6 / inBlock(n));
        std::fflush(stdout);
        block.restart();
    }
    const qint64 endKib = memory::residentKib();
    if (exports > Every)
        std::printf("after the first %d: %lld KiB more over %d exports, %.0f bytes per export\n",
                    Every, endKib - warmKib, exports - Every,
                    double(endKib - warmKib) * 1024 / (exports - Every));
    return receivedInOrder(log, exports) && window.isLinked() ? 0 : 1;
}

// The companion and the office it brings up, on a profile of their own.
class Companion {
public:
    Companion(const QString& program, const QString& profile) : m_profile(profile)
    {
        // Measured on the office's plain X11 plugin, as before Writer's gtk3
        // plugin came with the test packages, whichever is installed.
        qputenv("SAL_USE_VCLPLUGIN", "gen");
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(program, {u"--profile"_s, profileUrl(), u"--office-option=--norestore"_s,
                                  u"--office-option=--nologo"_s, u"--office-option=--nolockcheck"_s,
                                  u"--office-option=--nodefault"_s});
    }
    ~Companion()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        probe::kill(probe::officeProcesses(m_profile));
    }

    QString profileUrl() const { return QUrl::fromLocalFile(m_profile).toString(); }
    bool isServing()
    {
        return m_process.waitForStarted() && QTest::qWaitFor(bench::serviceIsUp, bench::PeerWaitMs);
    }
    QString pid() const { return QString::number(m_process.processId()); }
    QString officePid() const
    {
        const QList<pid_t> office = probe::officeProcesses(m_profile, {u"soffice.bin"_s});
        return office.isEmpty() ? QString() : QString::number(office.constFirst());
    }

private:
    QString m_profile;
    QProcess m_process;
};

// The whole document, each character in the export font at its size.
bool documentHoldsThePhrases(probe::Office& office, int exports)
{
    QByteArray expected;
    for (int n = 1; n <= exports; ++n)
        expected += phraseFor(n);
    const QList<probe::Document> documents = office.textDocuments();
    if (documents.size() != 1) {
        std::fprintf(stderr, "%lld Writer documents open\n", qlonglong(documents.size()));
        return false;
    }
    const QList<probe::Character> characters = probe::characters(documents.constFirst());
    QString text;
    qsizetype inOtherFont = 0;
    for (const probe::Character& c : characters) {
        text += c.c;
        if (!probe::sameFont(c, ExportFont))
            ++inOtherFont;
    }
    const QString wanted = QString::fromLatin1(expected);
    qsizetype firstDifference = 0;
    while (firstDifference < std::min(text.size(), wanted.size()) &&
           text[firstDifference] == wanted[firstDifference])
        ++firstDifference;
    std::printf("the document holds %lld characters, %lld expected; %s; %lld not in %s %g\n",
                qlonglong(text.size()), qlonglong(wanted.size()),
                text == wanted ? "every phrase, in order"
                               : qPrintable(u"the first difference at %1"_s.arg(firstDifference)),
                qlonglong(inOtherFont), qPrintable(ExportFont.name), *ExportFont.points);
    return text == wanted && inOtherFont == 0;
}

int againstCompanion(const QStringList& arguments)
{
    if (arguments.size() < 3) {
        std::fputs("usage: bench_load companion WORD [N]\n", stderr);
        return 2;
    }
    const int exports = arguments.size() > 3 ? std::clamp(arguments[3].toInt(), 1, 9999) : 1000;
    if (!bench::serviceIsFree())
        return 1;
    QTemporaryDir profile;
    // Started before the search path is emptied: the companion finds the
    // office on it.
    Companion companion(arguments[2], profile.path());
    QTemporaryDir dir;
    if (!companion.isServing() || !bench::prepareEnvironment(dir, Settings))
        return 1;
    Window window;
    if (!window.start())
        return 1;
    probe::Office office;
    if (!QTest::qWaitFor([&] { return office.connect(officePipeName(companion.profileUrl())); },
                         OfficeWaitMs)) {
        std::fprintf(stderr, "the office did not come up\n");
        return 1;
    }

    constexpr int Every = 100;
    auto inBlock = [](int n) { return (n - 1) % Every + 1; };
    std::printf("%8s %14s %14s %14s %14s\n", "exports", "orvalis KiB", "companion KiB",
                "soffice KiB", "ms per export");
    QElapsedTimer block;
    block.start();
    for (int n = 1; n <= exports; ++n) {
        if (!window.exportPhrase(n, false))
            return 1;
        // The next phrase would take this one's place on the clipboard before
        // the office pasted it.
        if (!QTest::qWaitFor([&] { return window.completed() >= 3 * qint64(n); }, OfficeWaitMs)) {
            std::fprintf(stderr, "export %d was not carried out\n", n);
            return 1;
        }
        if (n % Every != 0 && n != exports)
            continue;
        std::printf("%8d %14lld %14lld %14lld %14.1f\n", n, memory::residentKib(),
                    memory::residentKib(companion.pid()),
                    memory::residentKib(companion.officePid()),
                    double(block.nsecsElapsed()) / 1e6 / inBlock(n));
        std::fflush(stdout);
        block.restart();
    }
    std::printf("peaks: orvalis %lld KiB, companion %lld KiB, soffice %lld KiB\n",
                memory::peakResidentKib(), memory::peakResidentKib(companion.pid()),
                memory::peakResidentKib(companion.officePid()));
    return documentHoldsThePhrases(office, exports) && window.isLinked() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1, u"peer"_s);
    if (mode == u"companion")
        return againstCompanion(arguments);
    if (mode == u"peer")
        return againstPeer(arguments);
    std::fputs("usage: bench_load peer [N [PEER]] | companion WORD [N]\n", stderr);
    return 2;
}
