// SPDX-License-Identifier: GPL-3.0-or-later
// Where the real program finds the "word" it launches: on PATH first, then in
// libexec/orvalis beside its own bin folder, where an installation keeps the
// companion. The program is copied into a folder tree of the test's own, with
// stand-ins for the companion that note which of them ran.
#include "peerprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestCompanionPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchFindsTheCompanion_data();
    void launchFindsTheCompanion();
};

namespace {

// A stand-in that notes its name and pid, then serves the conversation under
// the same pid.
bool writeStandIn(const QString& path, const QString& name, const QString& launches,
                  const QString& peerLog)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(u"#!/bin/sh\necho %1 $$ >> '%2'\nexec '%3' --service Winword --log '%4'\n"_s
                   .arg(name, launches, QStringLiteral(ORVALIS_TEST_PEER), peerLog)
                   .toLocal8Bit());
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

void TestCompanionPath::launchFindsTheCompanion_data()
{
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("launched");
    QTest::newRow("no word on PATH: the installed companion") << false << u"libexec"_s;
    QTest::newRow("a word on PATH comes first") << true << u"path"_s;
}

void TestCompanionPath::launchFindsTheCompanion()
{
    QFETCH(bool, onPath);
    QFETCH(QString, launched);
    QTemporaryDir dir;
    const QString launches = dir.filePath(u"launches"_s);
    const QString peerLog = dir.filePath(u"peer.log"_s);
    QVERIFY(QDir().mkpath(dir.filePath(u"bin"_s)));
    QVERIFY(QFile::copy(QStringLiteral(ORVALIS_BINARY), dir.filePath(u"bin/orvalis"_s)));
    QVERIFY(writeStandIn(dir.filePath(u"libexec/orvalis/word"_s), u"libexec"_s, launches, peerLog));
    QString path = u"/usr/bin:/bin"_s;
    if (onPath) {
        QVERIFY(writeStandIn(dir.filePath(u"path/word"_s), u"path"_s, launches, peerLog));
        path.prepend(dir.filePath(u"path"_s) + u':');
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PATH"_s, path);
    env.insert(u"XDG_CONFIG_HOME"_s, dir.path());
    program.setProcessEnvironment(env);
    program.start(dir.filePath(u"bin/orvalis"_s), {});
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    QVERIFY(program.waitForStarted());

    QTRY_COMPARE_WITH_TIMEOUT(peer::readLines(peerLog), QStringList(u"Connect \"\""_s), 15000);
    const QStringList launchLines = peer::readLines(launches);
    QCOMPARE(launchLines.size(), 1);
    ::kill(launchLines.first().section(u' ', 1).toInt(), SIGTERM);
    QCOMPARE(launchLines.first().section(u' ', 0, 0), launched);
}

QTEST_GUILESS_MAIN(TestCompanionPath)
#include "tst_companionpath.moc"
