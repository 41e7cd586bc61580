// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's and companion's command lines, as a user meets them:
// --help and --version answer with no display and no session bus, anything
// unknown is one line and status 2, and a Qt option still reaches Qt.
#include "peerprocess.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Nothing to draw on, and a session bus that is not there: a program that got
// as far as its application object (or the bus) would fail.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
    return env;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments, const QString& output = {})
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

class TestProgramOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void answerThatCannotBeWrittenFails_data();
    void answerThatCannotBeWrittenFails();
    void unknownIsOneLineAndStatusTwo_data();
    void unknownIsOneLineAndStatusTwo();
    void platformOptionReachesQt();
};

void TestProgramOptions::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("mentions");

    const QString orvalis = QStringLiteral(ORVALIS_BINARY);
    const QString word = QStringLiteral(ORVALIS_WORD);
    const QByteArray version = " " ORVALIS_VERSION "\n";
    QTest::newRow("orvalis --help")
        << orvalis << QStringList{u"--help"_s} << QByteArray("Usage: orvalis [options]\n")
        << QByteArray("--version");
    QTest::newRow("orvalis -h with Qt's platform option")
        << orvalis << QStringList{u"-platform"_s, u"xcb"_s, u"-h"_s}
        << QByteArray("Usage: orvalis [options]\n") << QByteArray("-platform NAME");
    QTest::newRow("orvalis --help-all, with Qt's options")
        << orvalis << QStringList{u"--help-all"_s} << QByteArray("Usage: orvalis [options]\n")
        << QByteArray("\n  -reverse ");
    // The first line stays the name and version; the licence follows.
    const QByteArray licence = "\nLicense GPLv3+: GNU GPL version 3 or later";
    QTest::newRow("orvalis --version")
        << orvalis << QStringList{u"--version"_s} << "orvalis" + version << licence;
    QTest::newRow("word --help") << word << QStringList{u"--help"_s}
                                 << QByteArray("Usage: word [options]\n")
                                 << QByteArray("--office <program>");
    QTest::newRow("word --version")
        << word << QStringList{u"--version"_s} << "word" + version << licence;
}

void TestProgramOptions::answersWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, mentions);
    const Run result = run(program, arguments);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith(start), result.out.constData());
    QVERIFY2(result.out.contains(mentions), result.out.constData());
}

void TestProgramOptions::answerThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    const QString orvalis = QStringLiteral(ORVALIS_BINARY);
    const QString word = QStringLiteral(ORVALIS_WORD);
    QTest::newRow("orvalis --help") << orvalis << QStringList{u"--help"_s};
    QTest::newRow("orvalis --help-all") << orvalis << QStringList{u"--help-all"_s};
    QTest::newRow("orvalis --version") << orvalis << QStringList{u"--version"_s};
    QTest::newRow("orvalis --list-encodings") << orvalis << QStringList{u"--list-encodings"_s};
    QTest::newRow("word --help") << word << QStringList{u"--help"_s};
    QTest::newRow("word --version") << word << QStringList{u"--version"_s};
}

// A full disk: the answer is lost, and the status and standard error say so.
void TestProgramOptions::answerThatCannotBeWrittenFails()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const Run result = run(program, arguments, u"/dev/full"_s);
    QCOMPARE(result.exitCode, 1);
    const QByteArray name = QFileInfo(program).fileName().toUtf8();
    QCOMPARE(result.err, name + ": cannot write to standard output: No space left on device\n");
}

void TestProgramOptions::unknownIsOneLineAndStatusTwo_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("error");

    const QString orvalis = QStringLiteral(ORVALIS_BINARY);
    const QString word = QStringLiteral(ORVALIS_WORD);
    QTest::newRow("orvalis, an unknown option")
        << orvalis << QStringList{u"--frobnicate"_s}
        << QByteArray("orvalis: Unknown option 'frobnicate'. Try 'orvalis --help'.\n");
    QTest::newRow("orvalis, an argument")
        << orvalis << QStringList{u"-reverse"_s, u"notes.txt"_s}
        << QByteArray("orvalis: Unexpected argument 'notes.txt'. Try 'orvalis --help'.\n");
    QTest::newRow("word, an unknown option")
        << word << QStringList{u"--office"_s, u"soffice"_s, u"--frobnicate"_s}
        << QByteArray("word: Unknown option 'frobnicate'. Try 'word --help'.\n");
    QTest::newRow("word, an option without its value")
        << word << QStringList{u"--profile"_s}
        << QByteArray("word: Missing value after '--profile'. Try 'word --help'.\n");
}

void TestProgramOptions::unknownIsOneLineAndStatusTwo()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, error);
    const Run result = run(program, arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, error);
}

// The environment asks for X11, which is not there; "-platform offscreen"
// on the command line must win, and the program then starts and opens its
// link to the word processor at first show, which the test peer sees.
void TestProgramOptions::platformOptionReachesQt()
{
    QTemporaryDir dir;
    const QString peerLog = dir.filePath(u"peer.log"_s);
    peer::Process wordProcessor(peerLog, {});
    QVERIFY(wordProcessor.isServing());

    QProcess program;
    QProcessEnvironment env = withoutDisplay();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(u"XDG_CONFIG_HOME"_s, dir.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVALIS_BINARY), {u"-platform"_s, u"offscreen"_s});
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(peer::readLines(peerLog), QStringList(u"Connect \"\""_s), 15000);
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
