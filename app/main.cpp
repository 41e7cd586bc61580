#include "commandline.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The word processor companion is started as "word" from PATH. An installed
// Orvalis keeps its companion in libexec/orvalis beside its bin folder (the
// build tree has the same layout); that folder comes last, so that a "word"
// of the user's own on PATH still comes first.
void findCompanionAfterPath()
{
    const QString companion = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../libexec/orvalis"));
    QByteArray path = qgetenv("PATH");
    if (!path.isEmpty())
        path += ':';
    qputenv("PATH", path + QFile::encodeName(companion));
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before the application object, which needs a display: --help and
    // --version answer without one. Qt's own options stay in argv for it.
    CommandLine commandLine(QStringLiteral("orvalis"), QStringLiteral(ORVALIS_VERSION),
                            QStringLiteral("An on-screen keyboard for 8-bit display fonts."),
                            CommandLine::QtOptions::Gui);
    if (const auto answer = commandLine.read(CommandLine::arguments(argc, argv)))
        return CommandLine::answer(*answer);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalis"));
    QApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("orvalis"));
    findCompanionAfterPath();
    auto program = startProgram();
    showProgram(*program);
    app.exec();
    return 0;
}
