// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase stays on the clipboard after an export with no word processor:
// the real program on weston, the phrase typed by clicks on its keys, Export
// clicked, and the clipboard read by wl-paste, a Wayland client that is not
// the program, once the program has minimised and lost the keyboard focus.
#include "westonsession.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWaylandClipboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phraseStaysAfterExport_data();
    void phraseStaysAfterExport();
};

void TestWaylandClipboard::phraseStaysAfterExport_data()
{
    QTest::addColumn<bool>("native");
    QTest::newRow("program on Wayland") << true;
    QTest::newRow("program on Xwayland") << false;
}

void TestWaylandClipboard::phraseStaysAfterExport()
{
    QFETCH(bool, native);
    wayland::WestonSession session;
    QString why;
    if (!session.start(&why))
        QSKIP(qPrintable(u"weston cannot start here: "_s + why));
    QVERIFY2(session.startSessionBus(), "no session bus for the desktop");

    // No word processor at all: the "word" the program launches gives up.
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(u"bin"_s)));
    QVERIFY(QFile::link(u"/bin/false"_s, config.filePath(u"bin/word"_s)));
    QProcessEnvironment env = session.clientEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    env.insert(u"PATH"_s, config.filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    if (!native)
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ORVALIS_BINARY), {});
    QVERIFY(program.waitForStarted());

    const QString title = u"Orvalis 2.0"_s;
    const std::optional<wayland::View> shown = session.waitForView(title, 20000);
    QVERIFY2(shown, "the main window did not appear");
    const wayland::View window = *shown;
    // Native: the window is the program's own surface; else Xwayland's.
    QCOMPARE(window.pid, native ? static_cast<pid_t>(program.processId()) : session.westonPid());
    QVERIFY(session.bringToFront(title));

    const QPoint client = wayland::clientArea(window, !native).topLeft();
    session.click(client + QPoint(70 + 20, 93 + 20));  // q
    session.click(client + QPoint(110 + 20, 93 + 20)); // w
    session.click(client + QPoint(150 + 20, 93 + 20)); // e
    session.click(client + QPoint(8 + 16, 5 + 16));    // Export
    if (native) {
        // The window minimised: weston hides it. (weston's X window manager
        // ignores a minimise request from an X window.)
        QVERIFY(QTest::qWaitFor([&] { return !session.view(title).has_value(); }, 10000));
    }
    // weston took the program's selection away within milliseconds of the
    // focus leaving; give it time to.
    QTest::qWait(500);

    int code = -1;
    const QByteArray types =
        wayland::run(u"wl-paste"_s, {u"--list-types"_s}, session.clientEnvironment(), 10000, &code);
    QCOMPARE(code, 0);
    QVERIFY2(types.split('\n').contains("text/plain;charset=utf-8"), types.constData());
    const QByteArray text =
        wayland::run(u"wl-paste"_s, {u"--no-newline"_s, u"--type"_s, u"text/plain;charset=utf-8"_s},
                     session.clientEnvironment(), 10000, &code);
    QCOMPARE(code, 0);
    QCOMPARE(text, QByteArray("qwe"));
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestWaylandClipboard)
#include "tst_wayland_clipboard.moc"
