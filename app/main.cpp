// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/orvalis.h"
#include "app/oneinstance.h"
#include "app/startup.h"
#include "meaning/encodinglibrary.h"
#include "meaning/fileconversion.h"
#include "meaning/fontmaps.h"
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
    QCommandLineOption listEncodings{
        u"list-encodings"_s,
        u"Lists the library's encodings (id, name, script, aliases), and exits."_s};
    QCommandLineOption encoding{
        u"encoding"_s,
        u"Reads the font as the library's encoding ID, whatever else is known of it."_s, u"ID"_s};
};

// An id as the user typed it, its controls written out so that the message
// stays one line.
QString oneLine(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            out += u"\\u{%1}"_s.arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// One line per encoding, sorted by id: id, name, script and the aliases
// joined by ", ", separated by tabs.
int listEncodings()
{
    QString text;
    for (const auto& encoding : EncodingLibrary::installed().all()) {
        text += QStringList{encoding->id, encoding->name, encoding->script,
                            encoding->aliases.join(u", "_s)}
                    .join(u'\t') +
                u'\n';
    }
    return CommandLine::answer({0, text, {}});
}

// The file conversion of the command line, without a display: no
// application object is made. Status 0 when every code had a meaning, 1 when
// some did not (listed on standard error), 2 on bad input.
int convertFile(const CommandLine& commandLine, const ConvertOptions& options,
                std::shared_ptr<const Encoding> encoding)
{
    FileConversion::Options conversion;
    conversion.encoding = std::move(encoding);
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
    commandLine.addOption(convert.listEncodings);
    commandLine.addOption(convert.encoding);
    const QCommandLineOption newInstance{u"new-instance"_s,
                                         u"Starts another keyboard even when one runs already."_s};
    commandLine.addOption(newInstance);
    if (const auto answer = commandLine.read(CommandLine::arguments(argc, argv)))
        return CommandLine::answer(*answer);
    if (commandLine.isSet(convert.listEncodings))
        return listEncodings();
    std::shared_ptr<const Encoding> encoding;
    if (commandLine.isSet(convert.encoding)) {
        const QString id = commandLine.value(convert.encoding);
        encoding = EncodingLibrary::installed().byId(id);
        if (!encoding) {
            return CommandLine::answer(
                {2,
                 {},
                 u"orvalis: there is no encoding \"%1\" in the library. Try 'orvalis "
                 u"--list-encodings'."_s.arg(oneLine(id))});
        }
    }
    if (commandLine.isSet(convert.convert))
        return convertFile(commandLine, convert, encoding);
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
    // A keyboard that runs already shows itself, and this start ends having
    // touched nothing. Once the window has closed, this one no longer counts.
    OneInstance instance;
    if (instance.start(!commandLine.isSet(newInstance)))
        return 0;
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &instance, &OneInstance::end);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &OneInstance::end);
    findCompanionAfterPath();
    auto program = startProgram();
    instance.setWindow(program->main.get());
    if (encoding)
        program->main->fontMaps()->setForcedEncoding(encoding);
    showProgram(*program);
    app.exec();
    return 0;
}
