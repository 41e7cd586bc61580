// SPDX-License-Identifier: GPL-3.0-or-later
// Where Writer's window is, under a window manager on X11 (Xvfb): the program
// links at its start, and the document the companion opens for it must not
// cover the program, so it comes minimised; an export brings it up, so that
// the user sees where the text went. On Wayland a client can neither keep
// another's window down nor raise it, so there the document opens as usual.
#include "officeprobe.h"
#include "word/writer.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <com/sun/star/awt/XTopWindow2.hpp>

using namespace Qt::StringLiterals;

namespace {

constexpr int OfficeTimeoutMs = 60000;
const FontCommand PhraseFont{u"Liberation Mono"_s, 20};
const QString ProgramTitle = u"Stand-in program"_s;

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The window manager's name for the focused top-level window.
QString activeWindowName()
{
    return run(u"xdotool"_s, {u"getactivewindow"_s, u"getwindowname"_s});
}

probe::Reference<css::awt::XTopWindow2> topWindow(const probe::Document& document)
{
    return probe::Reference<css::awt::XTopWindow2>(
        document->getCurrentController()->getFrame()->getContainerWindow(), probe::UNO_QUERY_THROW);
}

} // namespace

class tst_OfficeWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void newDocumentAndExport_data();
    void newDocumentAndExport();

private:
    QProcess m_windowManager;
    QProcess m_program;
};

void tst_OfficeWindows::initTestCase()
{
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    if (openbox.isEmpty())
        QSKIP("needs a window manager: openbox");
    for (const QString& tool : {u"xdotool"_s, u"xprop"_s, u"xmessage"_s}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP("needs xdotool, xprop and xmessage");
    }
    m_windowManager.setProcessChannelMode(QProcess::ForwardedChannels);
    m_windowManager.start(openbox, {});
    QVERIFY(m_windowManager.waitForStarted());
    // Managing once it names itself on the root window.
    QVERIFY(QTest::qWaitFor(
        [] {
            return run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s})
                .contains(u"window id"_s);
        },
        10000));
    m_program.start(u"xmessage"_s, {u"-title"_s, ProgramTitle, u"-geometry"_s, u"400x300+0+0"_s,
                                    u"The program, in front as it links"_s});
    QVERIFY(m_program.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [] {
            return !run(u"xdotool"_s, {u"search"_s, u"--name"_s, ProgramTitle}).isEmpty();
        },
        10000));
}

void tst_OfficeWindows::cleanupTestCase()
{
    m_program.kill();
    m_program.waitForFinished();
    m_windowManager.kill();
    m_windowManager.waitForFinished();
}

void tst_OfficeWindows::newDocumentAndExport_data()
{
    QTest::addColumn<bool>("wayland");
    QTest::newRow("X11") << false;
    QTest::newRow("a Wayland session") << true;
}

void tst_OfficeWindows::newDocumentAndExport()
{
    QFETCH(bool, wayland);

    const QTemporaryDir profile(QDir::tempPath() + u"/tst_officewindows-XXXXXX"_s);
    QVERIFY(profile.isValid());
    probe::Office office;
    const auto stop = qScopeGuard([&] {
        office.disconnect();
        probe::kill(probe::officeProcesses(profile.path()));
        qunsetenv("XDG_SESSION_TYPE");
    });
    // What the companion is told of its session; the office, on its plain
    // X11 plugin, shows its windows on our Xvfb either way.
    if (wayland)
        qputenv("XDG_SESSION_TYPE", "wayland");
    else
        qunsetenv("XDG_SESSION_TYPE");

    OfficeOptions options;
    options.profileUrl = QUrl::fromLocalFile(profile.path()).toString();
    options.extraArguments = {u"--norestore"_s, u"--nologo"_s, u"--nolockcheck"_s,
                              u"--nodefault"_s};
    options.startTimeoutMs = OfficeTimeoutMs;
    // The program, in front as it links. A search on a loaded machine may
    // come back empty (xdotool's time ran out, a window went away meanwhile).
    QString program;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     program = run(u"xdotool"_s, {u"search"_s, u"--name"_s, ProgramTitle})
                                   .section(u'\n', 0, 0);
                     return !program.isEmpty();
                 },
                 10000),
             "the program's window is not found");
    run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, program});
    QTRY_COMPARE(activeWindowName(), ProgramTitle);

    Writer writer(options);
    QVERIFY(probe::offThread([&] { return writer.prepare(); }));
    // A loaded office may turn a connection to its pipe down for a moment.
    QVERIFY(QTest::qWaitFor([&] { return office.connect(officePipeName(options.profileUrl)); },
                            OfficeTimeoutMs));
    QCOMPARE(office.textDocuments().size(), 1);
    const probe::Document document = office.textDocuments().constFirst();
    const auto window = topWindow(document);
    QTRY_COMPARE(window->getIsMinimized(), !wayland);
    // While the office maps and minimises its window the window manager may
    // have no active window for a moment.
    if (!wayland)
        QTRY_COMPARE(activeWindowName(), ProgramTitle);

    QVERIFY(probe::offThread([&] { return writer.paste(PhraseFont, u"Abc"_s); }));
    QCOMPARE(probe::describe(document, PhraseFont, FontCommand{u"Liberation Serif"_s, 12}),
             u"{Abc}|"_s);
    QTRY_VERIFY(!window->getIsMinimized());
    if (!wayland)
        QTRY_VERIFY(activeWindowName().contains(u"LibreOffice Writer"_s));
}

QTEST_MAIN(tst_OfficeWindows)
#include "tst_officewindows.moc"
