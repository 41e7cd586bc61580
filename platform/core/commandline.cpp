// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/commandline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Qt's options of a window program, as QGuiApplication, QApplication and the
// X11 plugin take them (the Windows and macOS ones left out). Qt takes each
// with one dash or two, and the value of one that has a value from the next
// argument, whatever it reads: "-platform --help" asks for a plugin called
// "--help".
struct QtOption {
    QString name;
    QString value; // none for a flag
    QString description;
    bool attached = false; // also as -NAME=VALUE
};

const QList<QtOption>& qtOptionTable()
{
    static const QList<QtOption> options = {
        {u"platform"_s, u"NAME"_s,
         u"The platform plugin the windows go to (xcb, wayland, offscreen...)."_s},
        {u"platformpluginpath"_s, u"FOLDER"_s,
         u"One more folder to look for platform plugins in."_s},
        {u"platformtheme"_s, u"NAME"_s,
         u"The platform theme: the desktop's dialogs, icons and palette."_s},
        {u"plugin"_s, u"NAME"_s, u"An input plugin to load as well (evdevkeyboard, tslib...)."_s},
        {u"qwindowgeometry"_s, u"GEOMETRY"_s,
         u"The first window's size and place, WIDTHxHEIGHT+X+Y."_s},
        {u"qwindowicon"_s, u"FILE"_s, u"The windows' icon."_s},
        {u"qwindowtitle"_s, u"TITLE"_s, u"The first window's title."_s},
        {u"session"_s, u"ID"_s, u"The session a session manager restores."_s},
        {u"style"_s, u"NAME"_s, u"The widget style (Fusion, Windows...)."_s, true},
        {u"stylesheet"_s, u"FILE"_s, u"A style sheet for every window."_s, true},
        // The X11 plugin's own, and its names for three of the above.
        {u"display"_s, u"HOST:SCREEN"_s, u"X11: the X server and screen to show the windows on."_s},
        {u"name"_s, u"NAME"_s, u"X11: the program's name for the window manager's settings."_s},
        {u"visual"_s, u"TrueColor"_s, u"X11: a true-colour visual even on an 8-bit screen."_s},
        {u"geometry"_s, u"GEOMETRY"_s, u"X11: the same as -qwindowgeometry."_s},
        {u"title"_s, u"TITLE"_s, u"X11: the same as -qwindowtitle."_s},
        {u"icon"_s, u"FILE"_s, u"X11: the same as -qwindowicon."_s},
        {u"reverse"_s, {}, u"Lays every window out right to left."_s},
        {u"widgetcount"_s, {}, u"Says at the end how many widgets were left."_s},
        {u"testability"_s, {}, u"Loads Qt's testability plugin, for test tools."_s},
        {u"nograb"_s, {}, u"Never grabs the mouse or the keyboard (for a debugger)."_s},
        {u"dograb"_s, {}, u"Grabs them even when running under a debugger."_s},
    };
    return options;
}

// Taken only as -NAME=VALUE, and only by Qt Quick programs, which this is
// not: set aside all the same, as Qt would take it.
const QString QmlDebugger = u"qmljsdebugger="_s;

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
        const auto option =
            std::find_if(qtOptionTable().begin(), qtOptionTable().end(),
                         [&name](const QtOption& option) { return option.name == name; });
        const bool attached =
            name.startsWith(QmlDebugger) ||
            std::any_of(qtOptionTable().begin(), qtOptionTable().end(),
                        [&name](const QtOption& option) {
                            return option.attached && name.startsWith(option.name + u'=');
                        });
        if (attached || (option != qtOptionTable().end() && option->value.isEmpty())) {
            result.qt += argument;
        } else if (option != qtOptionTable().end()) {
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
      m_helpAll(u"help-all"_s, u"Shows this help with Qt's own options and exits."_s),
      m_versionOption({u"v"_s, u"version"_s}, u"Shows the version and exits."_s)
{
    addOption(m_help);
    if (m_qtOptions == QtOptions::Gui)
        addOption(m_helpAll);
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
    if (m_qtOptions == QtOptions::Gui && m_parser.isSet(m_helpAll))
        return Answer{0, helpText(Help::WithQtOptions), {}};
    if (m_parser.isSet(m_versionOption))
        return Answer{0, m_program + u' ' + m_version + u'\n' + licenceText(), {}};
    return std::nullopt;
}

QString CommandLine::helpText(Help help) const
{
    QString text = u"Usage: %1 [options]\n%2\n\nOptions:\n"_s.arg(m_program, m_description);
    QList<std::pair<QString, QString>> lines;
    for (const QCommandLineOption& option : m_options)
        lines.emplaceBack(optionSyntax(option), option.description());
    QList<std::pair<QString, QString>> qtLines;
    if (help == Help::WithQtOptions && m_qtOptions == QtOptions::Gui) {
        for (const QtOption& option : qtOptionTable()) {
            QString syntax = u'-' + option.name;
            if (!option.value.isEmpty())
                syntax += u" <"_s + option.value + u'>';
            if (option.attached)
                syntax += u", -"_s + option.name + u'=' + option.value;
            qtLines.emplaceBack(syntax, option.description);
        }
        qtLines.emplaceBack(u'-' + QmlDebugger + u"OPTIONS"_s,
                            u"The QML debugger's port and options (Qt Quick programs only)."_s);
    }
    // Each list in columns of its own, so that the program's options read the
    // same with Qt's or without.
    const auto columns = [](const QList<std::pair<QString, QString>>& list) {
        qsizetype width = 0;
        for (const auto& line : list)
            width = std::max(width, line.first.size());
        QString block;
        for (const auto& line : list)
            block += u"  "_s + line.first.leftJustified(width + 2) + line.second + u'\n';
        return block;
    };
    text += columns(lines);
    if (m_qtOptions == QtOptions::Gui && help == Help::Own) {
        text += u"\nQt's own options (-platform NAME, -display HOST:SCREEN, -session ID,\n"
                u"-style NAME, -reverse and the others) go to Qt; --help-all lists them.\n"_s;
    } else if (m_qtOptions == QtOptions::Gui) {
        text += u"\nQt's own options, with one dash or two:\n"_s + columns(qtLines);
    }
    return text;
}

QString CommandLine::licenceText()
{
    return u"Copyright (C) 2026-2027 The Orvalis developers\n"
           u"License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           u"This is free software: you are free to change and redistribute it.\n"
           u"There is NO WARRANTY, to the extent permitted by law.\n"_s;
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
        // A full disk shows only when the buffer is flushed.
        const bool written = std::fputs(answer.output.toLocal8Bit().constData(), stdout) >= 0 &&
                             std::fflush(stdout) == 0;
        if (!written) {
            const int error = errno;
            std::fprintf(stderr, "%s: cannot write to standard output: %s\n",
                         program_invocation_short_name, std::strerror(error));
            return 1;
        }
    }
    if (!answer.error.isEmpty())
        std::fprintf(stderr, "%s\n", answer.error.toLocal8Bit().constData());
    return answer.exitCode;
}
