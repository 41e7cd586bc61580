// SPDX-License-Identifier: GPL-3.0-or-later
// The word processor companion: serves the "Winword" conversation on the
// session bus and carries its commands out in LibreOffice Writer. It opens no
// window; it runs until it is told to stop (SIGTERM, SIGINT, SIGHUP).
#include "platform/conversation/ddenames.h"
#include "platform/core/commandline.h"
#include "word/commandrunner.h"
#include "word/wordserver.h"
#include "word/writer.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

int stopSignalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopSignalPipe[1], &byte, 1);
}

// A stop signal reaches the event loop as a readable socket.
bool catchStopSignals(QObject* context, std::function<void()> stop)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stopSignalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(stopSignalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [notifier, stop = std::move(stop)] {
                         notifier->setEnabled(false);
                         stop();
                     });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

// The companion's options; an answer (help, version, an error) ends it before
// it reaches the session bus.
std::variant<OfficeOptions, CommandLine::Answer> officeOptions(int argc, const char* const* argv)
{
    CommandLine commandLine(
        u"word"_s, QStringLiteral(ORVALIS_VERSION),
        u"Carries out the word processor commands of Orvalis in LibreOffice Writer."_s,
        CommandLine::QtOptions::None);
    const QCommandLineOption office(u"office"_s, u"The office program to start."_s, u"program"_s,
                                    u"soffice"_s);
    const QCommandLineOption profile(u"profile"_s, u"The office's user profile, as a file: URL."_s,
                                     u"url"_s);
    const QCommandLineOption option(
        u"office-option"_s, u"One more option for an office that is started."_s, u"option"_s);
    commandLine.addOption(office);
    commandLine.addOption(profile);
    commandLine.addOption(option, CommandLine::Repeat::Allowed);
    if (auto answer = commandLine.read(CommandLine::arguments(argc, argv)))
        return *answer;
    OfficeOptions options;
    options.program = commandLine.value(office);
    options.profileUrl = commandLine.value(profile);
    options.extraArguments = commandLine.values(option);
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    const auto read = officeOptions(argc, argv);
    if (const auto* answer = std::get_if<CommandLine::Answer>(&read))
        return CommandLine::answer(*answer);
    const OfficeOptions options = std::get<OfficeOptions>(read);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"word"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));

    CommandRunner runner([options] { return std::make_unique<Writer>(options); });
    WordServer server(runner, QDBusConnection::sessionBus());
    switch (server.start()) {
    case WordServer::Start::Serving:
        break;
    case WordServer::Start::NameTaken:
        std::fprintf(stderr, "word: another companion is serving %s already\n",
                     qPrintable(DdeNames::Service));
        return 0;
    case WordServer::Start::Failed:
        std::fprintf(stderr, "word: cannot serve %s on the session bus\n",
                     qPrintable(DdeNames::Service));
        return 1;
    }

    auto stop = [&server] {
        server.stop();
        // Once the goodbyes are on their way.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    };
    catchStopSignals(&app, stop);
    // Nobody can reach us once the session bus has gone (the session ended).
    QTimer busWatch;
    busWatch.callOnTimeout([&stop] {
        if (!QDBusConnection::sessionBus().isConnected())
            stop();
    });
    busWatch.start(2000);
    QCoreApplication::exec();

    // An office that is still starting may hold the runner up; nothing of
    // ours is left to lose then.
    if (!runner.stop(QDeadlineTimer(3000)))
        ::_exit(0);
    return 0;
}
