// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A program's own command line, read before Qt's application object is made,
// so that --help and --version answer on standard output without a display
// (or a session bus). An option or argument the program does not know, and
// an option given twice that is not meant to be repeated, end it with one
// line on standard error and exit status 2, as command-line programs do;
// QCommandLineParser's own process() would exit with 1, and would let the
// last of two values win without a word.
//
// A window program also takes Qt's own options (-platform NAME, -display
// HOST:SCREEN, -session ID, -style=NAME, -reverse...): those are set aside
// here, with their values, and left in argv for QApplication to take; its
// --help-all lists them after the program's own.
//
// --version gives "PROGRAM VERSION" on its first line, which scripts read,
// and the copyright and licence after it, as GNU programs do. A help or
// version that cannot be written (a full disk) is an error
// with exit status 1, not a silent success.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

class CommandLine {
public:
    // Whether Qt's options of a window program are set aside, or every
    // argument is the program's own (a program with a QCoreApplication).
    enum class QtOptions { None, Gui };

    // What the program says instead of starting: the text for standard
    // output (help, version) or the one line for standard error, and the
    // exit status.
    struct Answer {
        int exitCode = 0;
        QString output;
        QString error;
    };

    // The help and version options are there from the start; the program
    // name is the one --version and the messages give.
    CommandLine(const QString& program, const QString& version, const QString& description,
                QtOptions qtOptions);

    // Whether an option may be given more than once (each value kept, in
    // order) or only once.
    enum class Repeat { Once, Allowed };

    void addOption(const QCommandLineOption& option, Repeat repeat = Repeat::Once);

    // Reads the arguments, the program's path first. An answer means the
    // program does not start: it prints the answer (answer()) and exits.
    std::optional<Answer> read(const QStringList& arguments);

    // The options read, after read() gave no answer.
    bool isSet(const QCommandLineOption& option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return m_parser.value(option); }
    QStringList values(const QCommandLineOption& option) const { return m_parser.values(option); }

    // The help text: usage, description, the options, and a note on Qt's;
    // with Qt's options, each of those too (--help-all).
    enum class Help { Own, WithQtOptions };
    QString helpText(Help help = Help::Own) const;

    // The lines --version gives after the first.
    static QString licenceText();

    // Qt's options of a window program among the arguments (the program's
    // path not included), with their values, in order.
    static QStringList qtOptionsIn(const QStringList& arguments);

    // argv as text, in the locale's encoding as Qt reads it.
    static QStringList arguments(int argc, const char* const* argv);

    // Writes the answer where it goes and gives its exit status: 1, with a
    // line on standard error, when standard output does not take it.
    static int answer(const Answer& answer);

private:
    QString m_program;
    QString m_version;
    QString m_description;
    QtOptions m_qtOptions;
    QList<QCommandLineOption> m_options;
    QList<QCommandLineOption> m_once;
    QCommandLineOption m_help;
    QCommandLineOption m_helpAll;
    QCommandLineOption m_versionOption;
    QCommandLineParser m_parser;
};
