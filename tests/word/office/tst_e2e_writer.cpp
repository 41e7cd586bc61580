// From the real Orvalis window into a real LibreOffice Writer: the program
// launches `word` (the companion of this build, on an office profile of the
// test's own), keys are clicked with xdotool under Xvfb, Export is clicked,
// and the phrase is read back from the document through a bridge of the
// test's own.
#include "officeprobe.h"
#include "writer.h"
#include "xdotool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

using namespace Qt::StringLiterals;
using e2e::xdotool;

namespace {

constexpr int OfficeTimeoutMs = 90000;

// What the program launches as "word": the companion on the test's profile,
// noting its pid first so that the test can end it.
bool writeLauncher(const QString& path, const QString& profileUrl, const QString& pidFile)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(
        u"#!/bin/sh\necho $$ > '%1'\nexec '%2' --profile '%3' --office-option=--norestore "
        "--office-option=--nologo --office-option=--nolockcheck "
        "--office-option=--nodefault\n"_s.arg(pidFile, QStringLiteral(ORVALIS_WORD), profileUrl)
            .toLocal8Bit());
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TestEndToEndWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportLandsInWriter();
};

void TestEndToEndWriter::exportLandsInWriter()
{
    QTemporaryDir dir;
    QTemporaryDir profile;
    const QString profileUrl = QUrl::fromLocalFile(profile.path()).toString();
    const QString pidFile = dir.filePath(u"word.pid"_s);
    QVERIFY(writeLauncher(dir.filePath(u"launch-word"_s), profileUrl, pidFile));
    QVERIFY(probe::writeProgramSettings(dir.path()));

    QProcess program;
    probe::Office office;
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(5000);
        office.disconnect();
        QFile pid(pidFile);
        if (pid.open(QIODevice::ReadOnly))
            ::kill(pid.readAll().trimmed().toInt(), SIGKILL);
        probe::kill(probe::officeProcesses(profile.path()));
    });
    QVERIFY(e2e::startProgram(program, dir.path(), dir.filePath(u"launch-word"_s)));
    const e2e::MainWindow window = e2e::findMainWindow();
    QVERIFY2(!window.id.isEmpty(), "the main window did not appear");

    // The link launched the companion, whose connect brought the office up
    // on a new document.
    QVERIFY(QTest::qWaitFor([&] { return office.connect(officePipeName(profileUrl)); },
                            OfficeTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(office.textDocuments().size(), 1, OfficeTimeoutMs);
    // The office's window may have come up over ours.
    xdotool({u"windowraise"_s, window.id});
    QTest::qWait(200);

    auto click = [&](int x, int y) {
        xdotool({u"mousemove"_s, u"--window"_s, window.id, QString::number(x),
                 QString::number(window.clientTop() + y), u"click"_s, u"1"_s});
        QTest::qWait(80);
    };
    click(70 + 20, 93 + 20);  // q
    click(110 + 20, 93 + 20); // w
    click(150 + 20, 93 + 20); // e
    click(8 + 16, 5 + 16);    // Export

    const FontCommand exportFont{u"Standard Symbols PS"_s, 14};
    const FontCommand wordProcessorFont{u"Liberation Serif"_s, 10};
    QTRY_COMPARE_WITH_TIMEOUT(
        probe::describe(office.textDocuments().constFirst(), exportFont, wordProcessorFont),
        u"{qwe}|"_s, OfficeTimeoutMs);
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestEndToEndWriter)
#include "tst_e2e_writer.moc"
