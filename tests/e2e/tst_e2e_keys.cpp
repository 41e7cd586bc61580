// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real X window: keys clicked with the pointer, the
// phrase read back through the clipboard, then Exit from the menu bar.
#include "xdotool.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using e2e::xdotool;

class TestEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickKeysAndExit();

private:
    void clickClient(int x, int y);

    QString m_window;
    int m_clientTop = 0;
};

void TestEndToEnd::clickClient(int x, int y)
{
    xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(x),
             QString::number(m_clientTop + y), u"click"_s, u"1"_s});
    QTest::qWait(50);
}

void TestEndToEnd::clickKeysAndExit()
{
    QTemporaryDir config;
    QProcess program;
    QVERIFY(e2e::startProgram(program, config.path()));

    const e2e::MainWindow window = e2e::findMainWindow();
    QVERIFY2(!window.id.isEmpty(), "the main window did not appear");
    QCOMPARE(window.width, 607);
    QVERIFY(window.height > 419);
    m_window = window.id;
    m_clientTop = window.clientTop();
    QTest::qWait(300);

    clickClient(70 + 20, 93 + 20);        // BitBtn16: q
    clickClient(110 + 20, 93 + 20);       // BitBtn17: w
    clickClient(150 + 150, 213 + 20);     // the space bar
    clickClient(186 + 9 + 40, 5 + 8 + 8); // "Upper Case"
    clickClient(86 + 20, 133 + 20);       // BitBtn30: A
    clickClient(14 + 20, 53 + 20);        // BitBtn1: ~

    xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+a"_s, u"ctrl+c"_s});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), u"qw A~"_s, 5000);

    xdotool({u"key"_s, u"--window"_s, m_window, u"alt+x"_s});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(config.filePath(u"orvalis/kvt.ini"_s)));
}

QTEST_MAIN(TestEndToEnd)
#include "tst_e2e_keys.moc"
