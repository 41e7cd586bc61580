// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the program and of its companion, read before Qt is
// started: help and version on standard output with status 0, one line on
// standard error and status 2 for anything unknown, Qt's options set aside.
#include "platform/core/commandline.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QCommandLineOption Convert(u"convert"_s, u"Converts a file."_s, u"FAMILY"_s);
const QCommandLineOption RightToLeft(u"right-to-left"_s, u"Lines typed right to left."_s);

// What --version says after the program's name and version, as GNU programs
// say it.
const QString Licence = u"Copyright (C) 2026-2027 The Orvalis developers\n"
                        u"License GPLv3+: GNU GPL version 3 or later "
                        u"<https://gnu.org/licenses/gpl.html>.\n"
                        u"This is free software: you are free to change and redistribute it.\n"
                        u"There is NO WARRANTY, to the extent permitted by law.\n"_s;

// The program's line, with options of its own as app/main.cpp adds them.
struct ProgramLine : CommandLine {
    ProgramLine() : CommandLine(u"orvalis"_s, u"2.0"_s, u"An on-screen keyboard."_s, QtOptions::Gui)
    {
        addOption(Convert);
        addOption(RightToLeft);
    }
};

const QCommandLineOption Office(u"office"_s, u"The office program to start."_s, u"program"_s,
                                u"soffice"_s);
const QCommandLineOption OfficeOption(u"office-option"_s, u"One more option."_s, u"option"_s);

// The companion's line, as word/main.cpp makes it.
struct CompanionLine : CommandLine {
    CompanionLine() : CommandLine(u"word"_s, u"2.0"_s, u"The companion."_s, QtOptions::None)
    {
        addOption(Office);
        addOption(OfficeOption, Repeat::Allowed);
    }
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programAnswers_data();
    void programAnswers();
    void programErrors_data();
    void programErrors();
    void qtOptionsAreSetAside_data();
    void qtOptionsAreSetAside();
    void helpListsEveryOption();
    void helpAllListsQtOptions();
    void companionTakesItsOwnOptions_data();
    void companionTakesItsOwnOptions();
    void companionOptionGivenTwice();
    void companionHasNoQtOptions();
    void argumentsKeepTheirBytes();
};

void TestCommandLine::programAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer");

    QTest::newRow("--help") << QStringList{u"--help"_s} << u"help"_s;
    QTest::newRow("-h") << QStringList{u"-h"_s} << u"help"_s;
    QTest::newRow("--help-all") << QStringList{u"--help-all"_s} << u"all"_s;
    QTest::newRow("--version") << QStringList{u"--version"_s} << u"version"_s;
    QTest::newRow("-v") << QStringList{u"-v"_s} << u"version"_s;
    QTest::newRow("help among Qt's options")
        << QStringList{u"-platform"_s, u"xcb"_s, u"--help"_s, u"-reverse"_s} << u"help"_s;
    QTest::newRow("help-all after a Qt option")
        << QStringList{u"-reverse"_s, u"--help-all"_s} << u"all"_s;
    QTest::newRow("version after a Qt option with two dashes")
        << QStringList{u"--display"_s, u":3"_s, u"--version"_s} << u"version"_s;
}

void TestCommandLine::programAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);
    ProgramLine line;
    const auto given = line.read(QStringList{u"/usr/bin/orvalis"_s} + arguments);
    QVERIFY(given);
    QCOMPARE(given->exitCode, 0);
    QCOMPARE(given->error, QString());
    if (answer == u"version"_s) {
        // The first line alone is what scripts read the version from.
        QCOMPARE(given->output, u"orvalis 2.0\n"_s + Licence);
    } else {
        const bool all = answer == u"all"_s;
        QCOMPARE(given->output,
                 line.helpText(all ? CommandLine::Help::WithQtOptions : CommandLine::Help::Own));
        QVERIFY(given->output.startsWith(u"Usage: orvalis [options]\n"_s));
    }
}

void TestCommandLine::programErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    const QString tryHelp = u" Try 'orvalis --help'."_s;
    QTest::newRow("an unknown long option")
        << QStringList{u"--bogus"_s} << u"orvalis: Unknown option 'bogus'."_s + tryHelp;
    QTest::newRow("an unknown option wins over help")
        << QStringList{u"--help"_s, u"--bogus"_s}
        << u"orvalis: Unknown option 'bogus'."_s + tryHelp;
    QTest::newRow("a word with one dash is read as short options")
        << QStringList{u"-xy"_s} << u"orvalis: Unknown options: x, y."_s + tryHelp;
    QTest::newRow("an argument") << QStringList{u"phrase.txt"_s}
                                 << u"orvalis: Unexpected argument 'phrase.txt'."_s + tryHelp;
    QTest::newRow("an argument after a Qt option's value")
        << QStringList{u"-style"_s, u"fusion"_s, u"extra"_s}
        << u"orvalis: Unexpected argument 'extra'."_s + tryHelp;
    QTest::newRow("after -- a Qt option is the program's argument")
        << QStringList{u"--"_s, u"-platform"_s, u"xcb"_s}
        << u"orvalis: Unexpected argument '-platform'."_s + tryHelp;
    QTest::newRow("a value given to version")
        << QStringList{u"--version=3"_s}
        << u"orvalis: Unexpected value after '--version'."_s + tryHelp;
    QTest::newRow("a Qt option without its value")
        << QStringList{u"-platform"_s} << u"orvalis: Missing value after '-platform'."_s + tryHelp;
    QTest::newRow("a line break in an argument stays on one line")
        << QStringList{u"two\nlines"_s} << u"orvalis: Unexpected argument 'two?lines'."_s + tryHelp;
    // Else the last value would win without a word.
    const QString twice = u"orvalis: Option '--convert' is given more than once."_s + tryHelp;
    QTest::newRow("an option with a value given twice")
        << QStringList{u"--convert"_s, u"A"_s, u"--convert"_s, u"B"_s} << twice;
    QTest::newRow("the same value twice")
        << QStringList{u"--convert=A"_s, u"--right-to-left"_s, u"--convert"_s, u"A"_s} << twice;
    QTest::newRow("a flag given twice")
        << QStringList{u"--right-to-left"_s, u"--convert"_s, u"A"_s, u"--right-to-left"_s}
        << u"orvalis: Option '--right-to-left' is given more than once."_s + tryHelp;
    QTest::newRow("help by both its names")
        << QStringList{u"-h"_s, u"--help"_s}
        << u"orvalis: Option '--help' is given more than once."_s + tryHelp;
}

void TestCommandLine::programErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    ProgramLine line;
    const auto answer = line.read(QStringList{u"orvalis"_s} + arguments);
    QVERIFY(answer);
    QCOMPARE(answer->exitCode, 2);
    QCOMPARE(answer->output, QString());
    QCOMPARE(answer->error, error);
}

void TestCommandLine::qtOptionsAreSetAside_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("qt");

    // Every one of these is Qt's, with its value.
    const auto same = [](const QStringList& list) {
        QTest::newRow(list.isEmpty() ? "none" : qPrintable(list.join(u' '))) << list << list;
    };
    same({});
    same({u"-platform"_s, u"offscreen"_s});
    same({u"--platform"_s, u"wayland"_s});
    same({u"-platform"_s, u"--help"_s});
    same({u"-display"_s, u":5"_s, u"-session"_s, u"1234abcd"_s});
    same({u"-style=fusion"_s, u"-stylesheet"_s, u"/tmp/a.qss"_s, u"-reverse"_s});
    same({u"--platformtheme"_s, u"gtk3"_s, u"-qwindowgeometry"_s, u"640x480+10+10"_s});
    same({u"-qwindowtitle"_s, u"Keys"_s, u"-qwindowicon"_s, u"orvalis"_s, u"-plugin"_s,
          u"evdevkeyboard"_s});
    same(
        {u"-geometry"_s, u"+0+0"_s, u"-title"_s, u"T"_s, u"-name"_s, u"orv"_s, u"-icon"_s, u"i"_s});
    same({u"-platformpluginpath"_s, u"/opt/qt"_s, u"-widgetcount"_s, u"-qmljsdebugger=port:1"_s});
}

void TestCommandLine::qtOptionsAreSetAside()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, qt);
    QCOMPARE(CommandLine::qtOptionsIn(arguments), qt);
    ProgramLine line;
    QVERIFY(!line.read(QStringList{u"orvalis"_s} + arguments));
}

void TestCommandLine::helpListsEveryOption()
{
    CompanionLine line;
    const QString help = line.helpText();
    QVERIFY(help.startsWith(u"Usage: word [options]\nThe companion.\n\nOptions:\n"_s));
    for (const QString& syntax : {u"-h, --help"_s, u"-v, --version"_s, u"--office <program>"_s,
                                  u"--office-option <option>"_s})
        QVERIFY2(help.contains(u"\n  "_s + syntax + u' '), qPrintable(syntax));
    QVERIFY(help.contains(u"One more option.\n"_s));
    QVERIFY(!help.contains(u"Qt's own options"_s));
    QVERIFY(ProgramLine().helpText().contains(u"Qt's own options"_s));
    QVERIFY(ProgramLine().helpText().contains(u"--help-all"_s));
    QVERIFY(!help.contains(u"--help-all"_s));
}

// --help-all lists every option the program sets aside for Qt, each with
// what it does, after the program's own; --help only says they exist.
void TestCommandLine::helpAllListsQtOptions()
{
    ProgramLine line;
    const QString own = line.helpText(CommandLine::Help::Own);
    const QString all = line.helpText(CommandLine::Help::WithQtOptions);
    const qsizetype qtPart = all.indexOf(u"\nQt's own options"_s);
    QVERIFY2(qtPart > 0, qPrintable(all));
    QVERIFY(all.startsWith(own.left(own.indexOf(u"\nQt's own options"_s))));
    const QStringList qtOptions = {u"-platform <NAME>"_s,
                                   u"-platformpluginpath <FOLDER>"_s,
                                   u"-platformtheme <NAME>"_s,
                                   u"-plugin <NAME>"_s,
                                   u"-qwindowgeometry <GEOMETRY>"_s,
                                   u"-qwindowicon <FILE>"_s,
                                   u"-qwindowtitle <TITLE>"_s,
                                   u"-session <ID>"_s,
                                   u"-style <NAME>, -style=NAME"_s,
                                   u"-stylesheet <FILE>, -stylesheet=FILE"_s,
                                   u"-display <HOST:SCREEN>"_s,
                                   u"-name <NAME>"_s,
                                   u"-visual <TrueColor>"_s,
                                   u"-geometry <GEOMETRY>"_s,
                                   u"-title <TITLE>"_s,
                                   u"-icon <FILE>"_s,
                                   u"-reverse"_s,
                                   u"-widgetcount"_s,
                                   u"-testability"_s,
                                   u"-nograb"_s,
                                   u"-dograb"_s,
                                   u"-qmljsdebugger=OPTIONS"_s};
    for (const QString& syntax : qtOptions) {
        const qsizetype at = all.indexOf(u"\n  "_s + syntax + u"  "_s);
        QVERIFY2(at > qtPart, qPrintable(syntax));
        // Each with a description on its line.
        const QString rest = all.mid(at + 3 + syntax.size()).section(u'\n', 0, 0).trimmed();
        QVERIFY2(rest.size() > 10, qPrintable(syntax));
        // Each one Qt takes: set aside, not refused.
        QStringList arguments = syntax.section(u", "_s, 0, 0).split(u' ');
        if (arguments.size() == 2)
            arguments[1] = u"x"_s;
        QVERIFY2(!ProgramLine().read(QStringList{u"orvalis"_s} + arguments), qPrintable(syntax));
    }
    QCOMPARE(all.count(u"\n  -"_s) - own.count(u"\n  -"_s), qtOptions.size());
}

void TestCommandLine::companionTakesItsOwnOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("office");
    QTest::addColumn<QStringList>("officeOptions");

    QTest::newRow("none") << QStringList{} << u"soffice"_s << QStringList{};
    QTest::newRow("an office") << QStringList{u"--office"_s, u"/bin/false"_s} << u"/bin/false"_s
                               << QStringList{};
    QTest::newRow("with =") << QStringList{u"--office=lowriter"_s} << u"lowriter"_s
                            << QStringList{};
    QTest::newRow("office options in order")
        << QStringList{u"--office-option"_s, u"--norestore"_s, u"--office-option=-env:A=1"_s}
        << u"soffice"_s << QStringList{u"--norestore"_s, u"-env:A=1"_s};
}

void TestCommandLine::companionTakesItsOwnOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, office);
    QFETCH(QStringList, officeOptions);
    CompanionLine line;
    QVERIFY(!line.read(QStringList{u"word"_s} + arguments));
    QCOMPARE(line.value(Office), office);
    QCOMPARE(line.values(OfficeOption), officeOptions);
}

// --office-option is the companion's one option that may come again.
void TestCommandLine::companionOptionGivenTwice()
{
    CompanionLine line;
    const auto answer = line.read(
        {u"word"_s, u"--office"_s, u"a"_s, u"--office-option"_s, u"x"_s, u"--office=b"_s});
    QVERIFY(answer);
    QCOMPARE(answer->exitCode, 2);
    QCOMPARE(answer->error,
             u"word: Option '--office' is given more than once. Try 'word --help'."_s);
}

void TestCommandLine::companionHasNoQtOptions()
{
    CompanionLine line;
    const auto answer = line.read({u"word"_s, u"-platform"_s, u"xcb"_s});
    QVERIFY(answer);
    QCOMPARE(answer->exitCode, 2);
    QVERIFY(answer->error.startsWith(u"word: Unknown options: "_s));

    CompanionLine missing;
    const auto noValue = missing.read({u"word"_s, u"--office"_s});
    QVERIFY(noValue);
    QCOMPARE(noValue->exitCode, 2);
    QCOMPARE(noValue->error, u"word: Missing value after '--office'. Try 'word --help'."_s);

    CompanionLine version;
    const auto answer2 = version.read({u"word"_s, u"--version"_s});
    QVERIFY(answer2);
    QCOMPARE(answer2->output, u"word 2.0\n"_s + Licence);

    // The companion has no Qt options to list.
    const auto all = CompanionLine().read({u"word"_s, u"--help-all"_s});
    QVERIFY(all);
    QCOMPARE(all->exitCode, 2);
}

void TestCommandLine::argumentsKeepTheirBytes()
{
    const char* argv[] = {"orvalis", "-platform", "offscreen", "caf\xc3\xa9"};
    QCOMPARE(CommandLine::arguments(4, argv),
             (QStringList{u"orvalis"_s, u"-platform"_s, u"offscreen"_s, u"caf\u00e9"_s}));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
