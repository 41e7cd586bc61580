// SPDX-License-Identifier: GPL-3.0-or-later
// The word processor companion with LibreOffice Writer, on an office profile
// of its own (a new one: the office starts as it would the first time):
//
//   - start: from the start of `word` until it owns its bus name;
//   - first export: the three commands of one export sent right after the
//     connect, while the office is still starting, until the paste's reply
//     (the phrase is in the document by then) and until the third reply;
//   - then N exports in a row, timed the same way.
//
//   bench_companion WORD N [poke|clipboard]
//
// poke (the default) exports as the program does: the phrase's bytes are
// poked as the Clipboard item before the three commands, and the companion
// pastes them. clipboard leaves the poke out, so that the companion reads the
// phrase from the clipboard, which this process owns, as companions without
// Poke did. Run it on a session bus of its own under Xvfb. The office runs on
// its plain X11 plugin (the gtk3 one must not be asked for the clipboard) and
// is ended at the end.
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString Name = u"org.orvalis.DDE.Winword"_s;
const QString Path = u"/org/orvalis/DDE"_s;
const QString Interface = u"org.orvalis.DDE.Server"_s;
// Each with the transaction's zero byte.
const QList<QByteArray> Export = {QByteArrayLiteral("[Font \"Standard Symbols PS\",14]") + '\0',
                                  QByteArrayLiteral("[EditPaste]") + '\0',
                                  QByteArrayLiteral("[Font \"Liberation Serif\",12]") + '\0'};
constexpr int WaitMs = 120000;
const QByteArray Phrase = QByteArrayLiteral("abgdezh qeiklmn");

QDBusPendingCall call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Name, Path, Interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().asyncCall(message, WaitMs);
}

// Woken by the reply itself: a polling wait would round every time up to
// its interval.
bool finish(const QDBusPendingCall& pending)
{
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(WaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!pending.isFinished())
        return false;
    if (pending.isError())
        std::fprintf(stderr, "bench_companion: %s\n", qPrintable(pending.error().name()));
    return !pending.isError();
}

struct ExportTimes {
    double paste = 0;
    double all = 0;
};

std::optional<ExportTimes> exportOnce(qulonglong conversation, bool poke)
{
    QElapsedTimer timer;
    timer.start();
    QList<QDBusPendingCall> replies;
    // Sent and not waited for, as the program sends it; its reply comes
    // before the paste's, which the office's time is measured by.
    if (poke)
        replies << call(u"Poke"_s, {QVariant::fromValue(conversation), u"Clipboard"_s,
                                    u"text/plain;charset=windows-1252"_s, Phrase});
    for (const QByteArray& command : Export)
        replies << call(u"Execute"_s, {QVariant::fromValue(conversation), command});
    ExportTimes times;
    const qsizetype paste = replies.size() - 2;
    for (qsizetype i = 0; i <= paste; ++i) {
        if (!finish(replies[i]))
            return std::nullopt;
    }
    times.paste = timer.nsecsElapsed() / 1e6;
    if (!finish(replies.last()))
        return std::nullopt;
    times.all = timer.nsecsElapsed() / 1e6;
    return times;
}

// soffice.bin and the oosplash that started it, found by their profile.
void endOffice(const QString& profile)
{
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(entry));
        if (isPid && commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().contains(profile.toLocal8Bit()))
            ::kill(pid, SIGKILL);
    }
}

void print(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.1f ms, p90 %.1f ms over %zu\n", what, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.size());
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(3, u"poke"_s);
    if ((arguments.size() != 3 && arguments.size() != 4) ||
        (mode != u"poke"_s && mode != u"clipboard"_s)) {
        std::fputs("usage: bench_companion WORD N [poke|clipboard]\n", stderr);
        return 2;
    }
    const int runs = arguments[2].toInt();
    const bool poke = mode == u"poke"_s;
    QTemporaryDir profile;
    QGuiApplication::clipboard()->setText(QString::fromLatin1(Phrase));
    qputenv("SAL_USE_VCLPLUGIN", "gen");
    std::printf("exports %s\n", poke ? "poke the phrase" : "leave the phrase on the clipboard");

    QProcess word;
    word.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    word.start(arguments[1],
               {u"--profile"_s, QUrl::fromLocalFile(profile.path()).toString(),
                u"--office-option=--norestore"_s, u"--office-option=--nologo"_s,
                u"--office-option=--nolockcheck"_s, u"--office-option=--nodefault"_s});
    auto* bus = QDBusConnection::sessionBus().interface();
    while (!bus->isServiceRegistered(Name) && timer.elapsed() < 10000)
        QTest::qWait(1);
    std::printf("start to name owned: %.1f ms\n", timer.nsecsElapsed() / 1e6);

    const QDBusPendingCall granted = call(u"Connect"_s, {QString()});
    int status = 1;
    if (finish(granted)) {
        const qulonglong conversation = QDBusPendingReply<qulonglong>(granted).value();
        if (const auto first = exportOnce(conversation, poke)) {
            std::printf("first export, office started on a new profile: paste %.0f ms, "
                        "all three %.0f ms\n",
                        first->paste, first->all);
            std::vector<double> pastes, exports;
            for (int i = 0; i < runs; ++i) {
                const auto times = exportOnce(conversation, poke);
                if (!times)
                    break;
                pastes.push_back(times->paste);
                exports.push_back(times->all);
            }
            if (int(pastes.size()) == runs && runs > 0) {
                print("export to phrase in the document", pastes);
                print("export to all three commands carried out", exports);
                status = 0;
            }
        }
    }
    if (status != 0)
        std::fputs("bench_companion: an export failed\n", stderr);
    word.terminate();
    word.waitForFinished(5000);
    endOffice(profile.path());
    return status;
}
