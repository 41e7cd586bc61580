// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/commandline.h"

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Qt's options of a window program, as QGuiApplication, QApplication and the
// X11 plugin take them (the Windows and macOS ones left out). Qt takes each
// with one dash or two, and the value of one that has a value from the next
// argument, whatever it reads: "-platform --help" asks for a plugin called
// "--help".
const QStringList QtOptionsWithValue = {
    u"platform"_s, u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s, u"qwindowgeometry"_s,
    u"qwindowicon"_s, u"qwindowtitle"_s, u"session"_s, u"style"_s, u"stylesheet"_s,
    // The X11 plugin's own, and its names for three of the above.
    u"display"_s, u"name"_s, u"visual"_s, u"geometry"_s, u"title"_s, u"icon"_s};
const QStringList QtOptionsWithAttachedValue = {u"style="_s, u"stylesheet="_s, u"qmljsdebugger="_s};
const QStringList QtFlags = {u"reverse"_s, u"widgetcount"_s, u"testability"_s, u"nograb"_s,
                             u"dograb"_s};

struct Split {
    QStringList qt;
    QStringList own;
    QString optionWithoutValue;
};

// "-platform" and "--platform" alike give "platform"; anything that is no
// option gives nothing.
QString qtOptionName(const QString& argument)
{
    if (argument.size() < 2 || argument.front() != u'-' || argument == u"--"_s)
        return {};
    return argument.mid(argument.startsWith(u"--"_s) ? 2 : 1);
}

Split split(const QStringList& arguments, CommandLine::QtOptions qtOptions)
{
    Split result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (qtOptions == CommandLine::QtOptions::None || argument == u"--"_s) {
            // After "--" everything is an argument of the program's own.
            result.own += arguments.mid(i);
            break;
        }
        const QString name = qtOptionName(argument);
        const auto attached = [&name](const QString& prefix) { return name.startsWith(prefix); };
        if (QtFlags.contains(name) || std::any_of(QtOptionsWithAttachedValue.begin(),
                                                  QtOptionsWithAttachedValue.end(), attached)) {
            result.qt += argument;
        } else if (QtOptionsWithValue.contains(name)) {
            if (i + 1 == arguments.size()) {
                result.optionWithoutValue = argument;
                break;
            }
            result.qt += {argument, arguments.at(++i)};
        } else {
            result.own += argument;
        }
    }
    return result;
}

QString optionSyntax(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names += (name.size() == 1 ? u"-"_s : u"--"_s) + name;
    QString syntax = names.join(u", "_s);
    if (!option.valueName().isEmpty())
        syntax += u" <"_s + option.valueName() + u'>';
    return syntax;
}

} // namespace

CommandLine::CommandLine(const QString& program, const QString& version, const QString& description,
                         QtOptions qtOptions)
    : m_program(program), m_version(version), m_description(description), m_qtOptions(qtOptions),
      m_help({u"h"_s, u"help"_s}, u"Shows this help and exits."_s),
      m_versionOption({u"v"_s, u"version"_s}, u"Shows the version and exits."_s)
{
    addOption(m_help);
    addOption(m_versionOption);
}

void CommandLine::addOption(const QCommandLineOption& option, Repeat repeat)
{
    m_options += option;
    if (repeat == Repeat::Once)
        m_once += option;
    m_parser.addOption(option);
}

std::optional<CommandLine::Answer> CommandLine::read(const QStringList& arguments)
{
    // One line, whatever the argument quoted in it holds.
    const auto error = [this](QString message) {
        for (QChar& c : message) {
            if (c.category() == QChar::Other_Control)
                c = u'?';
        }
        return Answer{2, {}, u"%1: %2 Try '%1 --help'."_s.arg(m_program, message)};
    };
    const Split parts = split(arguments.mid(1), m_qtOptions);
    if (!parts.optionWithoutValue.isEmpty())
        return error(u"Missing value after '%1'."_s.arg(parts.optionWithoutValue));
    if (!m_parser.parse(QStringList{m_program} + parts.own))
        return error(m_parser.errorText());
    if (!m_parser.positionalArguments().isEmpty())
        return error(u"Unexpected argument '%1'."_s.arg(m_parser.positionalArguments().first()));
    // optionNames() lists an option once for every time it was given, by
    // the name it was given under (-h and --help are the same option).
    const QStringList given = m_parser.optionNames();
    for (const QCommandLineOption& option : std::as_const(m_once)) {
        const QStringList names = option.names();
        const auto times = std::count_if(given.begin(), given.end(), [&names](const QString& name) {
            return names.contains(name);
        });
        if (times > 1) {
            const QString& longest = *std::max_element(
                names.begin(), names.end(),
                [](const QString& a, const QString& b) { return a.size() < b.size(); });
            return error(u"Option '%1%2' is given more than once."_s.arg(
                longest.size() == 1 ? u"-"_s : u"--"_s, longest));
        }
    }
    if (m_parser.isSet(m_help))
        return Answer{0, helpText(), {}};
    if (m_parser.isSet(m_versionOption))
        return Answer{0, m_program + u' ' + m_version + u'\n', {}};
    return std::nullopt;
}

QString CommandLine::helpText() const
{
    QString text = u"Usage: %1 [options]\n%2\n\nOptions:\n"_s.arg(m_program, m_description);
    qsizetype width = 0;
    for (const QCommandLineOption& option : m_options)
        width = std::max(width, optionSyntax(option).size());
    for (const QCommandLineOption& option : m_options) {
        text +=
            u"  "_s + optionSyntax(option).leftJustified(width + 2) + option.description() + u'\n';
    }
    if (m_qtOptions == QtOptions::Gui) {
        text += u"\nQt's own options (-platform NAME, -display HOST:SCREEN, -session ID,\n"
                u"-style NAME, -reverse and the others) go to Qt.\n"_s;
    }
    return text;
}

QStringList CommandLine::qtOptionsIn(const QStringList& arguments)
{
    return split(arguments, QtOptions::Gui).qt;
}

QStringList CommandLine::arguments(int argc, const char* const* argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list += QString::fromLocal8Bit(argv[i]);
    return list;
}

int CommandLine::answer(const Answer& answer)
{
    if (!answer.output.isEmpty()) {
        std::fputs(answer.output.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    if (!answer.error.isEmpty())
        std::fprintf(stderr, "%s\n", answer.error.toLocal8Bit().constData());
    return answer.exitCode;
}
