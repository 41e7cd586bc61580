// SPDX-License-Identifier: GPL-3.0-or-later
// The export: a click on the export tool button until SpeedButton2Click has
// returned, with a 20 character phrase, against a word processor that answers
// at once, one that never answers a command and none at all. Between runs the
// window is restored and the phrase typed in again, untimed.
//
//   bench_export answering N [PEER]  - the test peer answers every call; its
//                                      log must then hold the 3 x N commands
//                                      in order
//   bench_export hanging N [PEER]    - the test peer never answers a command;
//                                      the medians of the first and the last
//                                      50 runs show whether the unanswered
//                                      commands slow the export down
//   bench_export none N              - no word processor: the conversation is
//                                      closed and refuses the commands
//
// PEER is the test peer's program, by default the one built with the bench.
// Run it on a session bus of its own (dbus-run-session), so that the peer's
// name is free and no word processor of the user's gets the commands.
//
// Each prints one line: the median and the 90th percentile in milliseconds
// and the run count.
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "app/startup.h"
#include "benchsupport.h"
#include "platform/conversation/ddeclientconv.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Phrase("quick brown foxes 20");
const QByteArray Settings("[ExportFont]\nFont=Liberation Serif\nSize=12\n"
                          "[BaseFont]\nFont=Liberation Sans\nSize=10\n");
// The commands of one export with the fonts of Settings, the conversation's
// terminator included.
const QList<QByteArray> Commands = {QByteArray("[Font \"Liberation Serif\",12]", 29),
                                    QByteArray("[EditPaste]", 12),
                                    QByteArray("[Font \"Liberation Sans\",10]", 28)};
constexpr int WaitMs = 10000;
constexpr int Window = 50;

struct Times {
    std::vector<double> ms;

    static double at(std::vector<double> sorted, size_t permille)
    {
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() * permille / 1000];
    }
    double median(size_t from, size_t to) const
    {
        return at(std::vector<double>(ms.begin() + from, ms.begin() + to), 500);
    }

    void print(const char* what) const
    {
        std::printf("%s median %.3f ms, p90 %.3f ms (%zu runs)\n", what, at(ms, 500), at(ms, 900),
                    ms.size());
        std::fflush(stdout);
    }
    // Whether the runs slow down as commands pile up unanswered.
    void printWithEnds(const char* what) const
    {
        const size_t window = std::min(ms.size(), size_t(Window));
        std::printf("%s median %.3f ms, p90 %.3f ms, first %zu median %.3f ms, "
                    "last %zu median %.3f ms (%zu runs)\n",
                    what, at(ms, 500), at(ms, 900), window, median(0, window), window,
                    median(ms.size() - window, ms.size()), ms.size());
        std::fflush(stdout);
    }
};

// Shown and activated: the activation opens the link.
std::unique_ptr<Program> showStarted(bool linked)
{
    auto program = startProgram();
    showProgram(*program);
    if (!QTest::qWaitForWindowActive(program->main.get())) {
        std::fprintf(stderr, "the main window was not activated\n");
        return nullptr;
    }
    if (program->main->findChild<DdeClientConv*>()->isOpen() != linked) {
        std::fprintf(stderr, "the conversation is %s\n", linked ? "closed" : "open");
        return nullptr;
    }
    return program;
}

bool exported(const TOrvalis& main, const PhraseBox* memo)
{
    if (!memo->text().isEmpty() || !main.isMinimized()) {
        std::fprintf(stderr, "the export left the phrase or the window as it was\n");
        return false;
    }
    if (QGuiApplication::clipboard()->text() != QString::fromLatin1(Phrase)) {
        std::fprintf(stderr, "the clipboard does not hold the phrase\n");
        return false;
    }
    return true;
}

// One export per run, timed from just before the click to the handler's
// return; the restore, the phrase and the events pending from the run before
// stay outside.
bool timeExports(TOrvalis& main, int count, Times& times)
{
    auto* memo = main.findChild<PhraseBox*>(u"OutputMemo1"_s);
    auto* button = main.findChild<QToolButton*>(u"SpeedButton2"_s);
    for (int run = 0; run < count; ++run) {
        main.showNormal();
        memo->setSelText(Phrase);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        times.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!exported(main, memo))
            return false;
    }
    return true;
}

// Every export's three commands reached the peer, in the order sent, on the
// one conversation the peer granted.
bool receivedInOrder(const QString& log, int exports)
{
    const qsizetype expected = qsizetype(exports) * Commands.size();
    // Short or not, the log is judged below.
    (void)QTest::qWaitFor([&] { return bench::executeLines(log).size() >= expected; }, WaitMs);
    const QStringList lines = bench::executeLines(log);
    for (qsizetype i = 0; i < std::min(lines.size(), expected); ++i) {
        const QString line =
            u"Execute 1 "_s + QString::fromLatin1(Commands[i % Commands.size()].toHex());
        if (lines[i] != line) {
            std::fprintf(stderr, "command %lld out of order: %s\n", qlonglong(i + 1),
                         qPrintable(lines[i]));
            return false;
        }
    }
    std::printf("peer received %lld Execute calls (%d x %d expected)\n", qlonglong(lines.size()),
                int(Commands.size()), exports);
    std::fflush(stdout);
    return lines.size() == expected;
}

int withPeer(const QString& program, int count, bool answering)
{
    if (!bench::readyForPeer(program))
        return 1;
    QTemporaryDir dir;
    if (!bench::prepareEnvironment(dir, Settings))
        return 1;
    const QString log = dir.filePath(u"peer.log"_s);
    bench::Peer peer(program, log, answering ? QStringList() : QStringList{u"--hang-execute"_s});
    if (!peer.isServing()) {
        std::fprintf(stderr, "the test peer did not come up\n");
        return 1;
    }
    auto started = showStarted(true);
    if (!started)
        return 1;
    Times times;
    if (!timeExports(*started->main, count, times))
        return 1;
    if (answering)
        times.print("export, word processor answering");
    else
        times.printWithEnds("export, word processor never answering");
    return receivedInOrder(log, count) ? 0 : 1;
}

int withoutPeer(int count)
{
    QTemporaryDir dir;
    if (!bench::prepareEnvironment(dir, Settings))
        return 1;
    auto started = showStarted(false);
    if (!started)
        return 1;
    Times times;
    if (!timeExports(*started->main, count, times))
        return 1;
    times.print("export, no word processor");
    return 0;
}

QString peerProgram(int argc, char* argv[])
{
    if (argc > 3)
        return QString::fromLocal8Bit(argv[3]);
#ifdef ORVALIS_TEST_PEER
    return QStringLiteral(ORVALIS_TEST_PEER);
#else
    return QString();
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("answering");
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    if (mode == "none")
        return withoutPeer(count);
    return withPeer(peerProgram(argc, argv), count, mode != "hanging");
}
