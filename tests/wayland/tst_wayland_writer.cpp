// SPDX-License-Identifier: GPL-3.0-or-later
// From the real program into a real LibreOffice Writer on weston: the program
// links at start and launches `word` (the companion of this build, on an
// office profile of the test's own), which brings Writer up on a new
// document; the phrase is typed by clicks on the program's keys, Export is
// clicked, and the document is read back through a UNO bridge of the test's
// own. Each row puts the program and Writer natively on Wayland or under
// Xwayland.
//
// With ORVALIS_WAYLAND_SCREENSHOTS naming a folder, a screenshot of the
// desktop after each export goes there (and one when the phrase did not
// arrive).
#include "officeprobe.h"
#include "westonsession.h"
#include "word/writer.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr int OfficeTimeoutMs = 90000;
// From the click on Export to the phrase in the document, the office being up.
constexpr int ExportTimeoutMs = 20000;

// What the program launches as "word": the companion on the test's profile.
bool writeLauncher(const QString& path, const QString& profileUrl)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(u"#!/bin/sh\nexec '%1' --profile '%2' --office-option=--norestore "
               "--office-option=--nologo --office-option=--nolockcheck "
               "--office-option=--nodefault\n"_s.arg(QStringLiteral(ORVALIS_WORD), profileUrl)
                   .toLocal8Bit());
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Which VCL plugin the office process loaded.
QString officePlugin(pid_t office)
{
    QFile maps(u"/proc/%1/maps"_s.arg(office));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = maps.readAll();
    if (text.contains("libvclplug_gtk3lo.so"))
        return u"gtk3"_s;
    if (text.contains("libvclplug_genlo.so"))
        return u"gen"_s;
    return u"other"_s;
}

} // namespace

class TestWaylandWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportLandsInWriter_data();
    void exportLandsInWriter();
};

void TestWaylandWriter::exportLandsInWriter_data()
{
    QTest::addColumn<bool>("nativeProgram");
    QTest::addColumn<bool>("nativeOffice");
    QTest::newRow("a: both on Wayland") << true << true;
    QTest::newRow("b: program on Wayland, Writer on Xwayland") << true << false;
    QTest::newRow("c: both on Xwayland") << false << false;
    QTest::newRow("d: program on Xwayland, Writer on Wayland") << false << true;
}

void TestWaylandWriter::exportLandsInWriter()
{
    QFETCH(bool, nativeProgram);
    QFETCH(bool, nativeOffice);
    wayland::WestonSession session;
    QString why;
    if (!session.start(&why))
        QSKIP(qPrintable(u"weston cannot start here: "_s + why));
    QVERIFY2(session.startSessionBus(), "no session bus for the desktop");

    QTemporaryDir config;
    QTemporaryDir profile;
    const QString profileUrl = QUrl::fromLocalFile(profile.path()).toString();
    QVERIFY(QDir().mkpath(config.filePath(u"bin"_s)));
    QVERIFY(writeLauncher(config.filePath(u"bin/word"_s), profileUrl));
    QVERIFY(probe::writeProgramSettings(config.path()));

    // The office inherits the program's environment through the companion.
    QProcessEnvironment env = session.clientEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    env.insert(u"PATH"_s, config.filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    if (!nativeProgram)
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    if (nativeOffice)
        env.insert(u"GDK_BACKEND"_s, u"wayland"_s);
    else
        env.insert(u"SAL_USE_VCLPLUGIN"_s, u"gen"_s);

    probe::Office office;
    QProcess program;
    const auto stop = qScopeGuard([&] {
        office.disconnect();
        session.stop();
    });
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ORVALIS_BINARY), {});
    QVERIFY(program.waitForStarted());

    // The link launched the companion, whose connect brought the office up
    // on a new document.
    QVERIFY(QTest::qWaitFor([&] { return office.connect(officePipeName(profileUrl)); },
                            OfficeTimeoutMs));
    QVERIFY(QTest::qWaitFor([&] { return office.textDocuments().size() == 1; }, OfficeTimeoutMs));
    const QList<pid_t> offices = probe::officeProcesses(profile.path(), {u"soffice.bin"_s});
    QCOMPARE(offices.size(), 1);
    QCOMPARE(officePlugin(offices.constFirst()), nativeOffice ? u"gtk3"_s : u"gen"_s);

    const QString title = u"Orvalis 2.0"_s;
    auto writerView = [&]() -> std::optional<wayland::View> {
        for (const wayland::View& v : session.views()) {
            if (v.title.endsWith(u" - LibreOffice Writer"_s))
                return v;
        }
        return std::nullopt;
    };
    // Each look asks weston anew, and one may come back empty on a loaded
    // machine: the views are kept as they were found.
    std::optional<wayland::View> ours;
    std::optional<wayland::View> writers;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     ours = session.view(title);
                     writers = writerView();
                     return ours && writers;
                 },
                 30000),
             "the program's or Writer's window did not appear");
    // Each is where the row says: a native window is the client's own
    // surface, an X window comes through weston's connection to Xwayland.
    const pid_t viaXwayland = session.westonPid();
    QCOMPARE(ours->pid, nativeProgram ? static_cast<pid_t>(program.processId()) : viaXwayland);
    QCOMPARE(writers->pid, nativeOffice ? offices.constFirst() : viaXwayland);

    // Writer's new document came up over the program.
    QVERIFY(session.bringToFront(title));
    ours = session.waitForView(title);
    QVERIFY(ours);
    const QPoint client = wayland::clientArea(*ours, !nativeProgram).topLeft();
    session.click(client + QPoint(70 + 20, 93 + 20));  // q
    session.click(client + QPoint(110 + 20, 93 + 20)); // w
    session.click(client + QPoint(150 + 20, 93 + 20)); // e
    session.click(client + QPoint(8 + 16, 5 + 16));    // Export

    const FontCommand exportFont{u"Standard Symbols PS"_s, 14};
    const FontCommand wordProcessorFont{u"Liberation Serif"_s, 10};
    // (Waited for by the clock: each look through the bridge takes a while.)
    QString document;
    (void)QTest::qWaitFor(
        [&] {
            document =
                probe::describe(office.textDocuments().constFirst(), exportFont, wordProcessorFont);
            return document == u"{qwe}|"_s;
        },
        ExportTimeoutMs);
    const QString shots = qEnvironmentVariable("ORVALIS_WAYLAND_SCREENSHOTS");
    if (document != u"{qwe}|"_s && !shots.isEmpty())
        session.screenshot(shots);
    QCOMPARE(document, u"{qwe}|"_s);
    if (nativeProgram) {
        // The window minimised: weston hides it. (weston's X window manager
        // ignores a minimise request from an X window.)
        QVERIFY(QTest::qWaitFor([&] { return !session.view(title).has_value(); }, 10000));
    }
    QCOMPARE(program.state(), QProcess::Running);

    // The phrase is still on the clipboard for the user: pasted by hand into
    // the document, it comes in the word processor font. Not so with the
    // program native and Writer under Xwayland: once the minimise has cost
    // the program its selection, the copy weston keeps goes to no X client.
    if (nativeOffice || !nativeProgram) {
        std::optional<wayland::View> shown;
        QVERIFY(QTest::qWaitFor([&] { return (shown = writerView()).has_value(); }, 10000));
        const QRect page = shown->frame;
        ours = session.view(title);
        QPoint inDocument;
        for (const double across : {0.3, 0.5, 0.7}) {
            inDocument = QPoint(page.left() + int(page.width() * across), page.bottom() - 60);
            if (!ours || !ours->frame.contains(inDocument))
                break;
        }
        session.click(inDocument);
        session.xdotool({u"key"_s, u"ctrl+End"_s});
        session.xdotool({u"key"_s, u"ctrl+v"_s});
        (void)QTest::qWaitFor(
            [&] {
                document = probe::describe(office.textDocuments().constFirst(), exportFont,
                                           wordProcessorFont);
                return document == u"{qwe}qwe|"_s;
            },
            ExportTimeoutMs);
        QCOMPARE(document, u"{qwe}qwe|"_s);
    }
    // The same office all along: none died on the way (a native Writer has
    // aborted while its clipboard was read from outside).
    QCOMPARE(probe::officeProcesses(profile.path(), {u"soffice.bin"_s}), offices);

    if (!shots.isEmpty()) {
        QTest::qWait(1000); // Writer's repaint
        QVERIFY(session.screenshot(shots));
    }
}

QTEST_GUILESS_MAIN(TestWaylandWriter)
#include "tst_wayland_writer.moc"
