#include "app/startup.h"
#include "meaning/fileconversion.h"
#include "platform/core/commandline.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The word processor companion is started as "word" from PATH. An installed
// Orvalis keeps its companion in libexec/orvalis beside its bin folder (the
// build tree has the same layout); that folder comes last, so that a "word"
// of the user's own on PATH still comes first.
void findCompanionAfterPath()
{
    const QString companion =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../libexec/orvalis"_s);
    QByteArray path = qgetenv("PATH");
    if (!path.isEmpty())
        path += ':';
    qputenv("PATH", path + QFile::encodeName(companion));
}

struct ConvertOptions {
    QCommandLineOption convert{
        u"convert"_s, u"Converts text typed in FAMILY from standard input to UTF-8, and exits."_s,
        u"FAMILY"_s};
    QCommandLineOption rightToLeft{
        u"right-to-left"_s, u"With --convert: lines typed right to left, put in reading order."_s};
    QCommandLineOption presumedOk{
        u"presumed-ok"_s, u"With --convert: meanings presumed from Latin glyph names count."_s};
};

// The file conversion of the command line, without a display: no
// application object is made. Status 0 when every code had a meaning, 1 when
// some did not (listed on standard error), 2 on bad input.
int convertFile(const CommandLine& commandLine, const ConvertOptions& options)
{
    FileConversion::Options conversion;
    conversion.family = commandLine.value(options.convert);
    conversion.text.rightToLeft = commandLine.isSet(options.rightToLeft);
    conversion.text.presumedOk = commandLine.isSet(options.presumedOk);
    // A closed pipe is a write error that is reported, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    return FileConversion::run(conversion, STDIN_FILENO, STDOUT_FILENO, stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before the application object, which needs a display: --help and
    // --version answer without one. Qt's own options stay in argv for it.
    CommandLine commandLine(u"orvalis"_s, QStringLiteral(ORVALIS_VERSION),
                            u"An on-screen keyboard for 8-bit display fonts."_s,
                            CommandLine::QtOptions::Gui);
    const ConvertOptions convert;
    commandLine.addOption(convert.convert);
    commandLine.addOption(convert.rightToLeft);
    commandLine.addOption(convert.presumedOk);
    if (const auto answer = commandLine.read(CommandLine::arguments(argc, argv)))
        return CommandLine::answer(*answer);
    if (commandLine.isSet(convert.convert))
        return convertFile(commandLine, convert);
    for (const QCommandLineOption& option : {convert.rightToLeft, convert.presumedOk}) {
        if (commandLine.isSet(option)) {
            return CommandLine::answer(
                {2,
                 {},
                 u"orvalis: --%1 goes with --convert. Try 'orvalis --help'."_s.arg(
                     option.names().constFirst())});
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"orvalis"_s);
    QApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    QApplication::setDesktopFileName(u"orvalis"_s);
    findCompanionAfterPath();
    auto program = startProgram();
    showProgram(*program);
    app.exec();
    return 0;
}
