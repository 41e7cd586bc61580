// SPDX-License-Identifier: GPL-3.0-or-later
// The real program exports to a word processor (the test peer) on the test's
// session bus: keys clicked with the pointer, Export clicked, the phrase read
// from the X clipboard by this process, the commands from the peer's log.
#include "peerprocess.h"
#include "xdotool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::xdotool;

class TestEndToEndExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportReachesTheWordProcessor();
};

void TestEndToEndExport::exportReachesTheWordProcessor()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"peer.log"_s);
    peer::Process wordProcessor(log, {});
    QVERIFY(wordProcessor.isServing());
    QGuiApplication::clipboard()->setText(u"before"_s);

    QProcess program;
    QVERIFY(e2e::startProgram(program, dir.path()));
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });

    const e2e::MainWindow window = e2e::findMainWindow();
    QVERIFY2(!window.id.isEmpty(), "the main window did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(peer::readLines(log), QStringList(u"Connect \"\""_s), 5000);
    QTest::qWait(200);
    auto click = [&](int x, int y) {
        xdotool({u"mousemove"_s, u"--window"_s, window.id, QString::number(x),
                 QString::number(window.clientTop() + y), u"click"_s, u"1"_s});
        QTest::qWait(80);
    };
    click(70 + 20, 93 + 20);  // BitBtn16: q
    click(110 + 20, 93 + 20); // BitBtn17: w
    click(8 + 16, 5 + 16);    // SpeedButton2: Export

    QTRY_COMPARE_WITH_TIMEOUT(peer::startingWith(peer::readLines(log), u"Execute"_s).size(), 3,
                              5000);
    const QStringList executes = peer::startingWith(peer::readLines(log), u"Execute"_s);
    QCOMPARE(executes.at(0), peer::executeLine(1, QByteArray("[Font \"System\",12]", 19)));
    QCOMPARE(executes.at(1), peer::executeLine(1, QByteArray("[EditPaste]", 12)));
    QCOMPARE(executes.at(2), peer::executeLine(1, QByteArray("[Font \"System\",12]", 19)));
    // The program owns the X clipboard; this process reads it.
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), u"qw"_s, 5000);
    // (Minimising needs a window manager, which this X server has not: the
    // board tests check it.)
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_MAIN(TestEndToEndExport)
#include "tst_e2e_export.moc"
