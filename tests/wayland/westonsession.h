// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A Wayland desktop of the test's own: weston on its x11 backend, nested in a
// private Xvfb, with Xwayland for X clients. xdotool on the outer Xvfb moves
// weston's real pointer and types on its real keyboard, so native Wayland
// clients get real input (weston's headless backend has no seat, hence no
// input and no clipboard).
//
// Every process a test starts here carries one marker in its environment,
// and so do their children, however they detach (the companion starts the
// office detached, and the office's launcher leaves it behind). The session
// ends them all by that marker when it is destroyed; a watcher started at
// the first session does the same if the test process itself is killed, as
// by ctest's timeout.

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace wayland {

using namespace Qt::StringLiterals;

constexpr auto MarkerName = "ORVALIS_WAYLAND_TEST_RUN";

// The marker of this test process's sessions.
inline const QString& marker()
{
    static const QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return value;
}

// The processes whose environment holds the marker.
inline QList<pid_t> markedProcesses()
{
    const QByteArray entry = QByteArray(MarkerName) + '=' + marker().toLatin1();
    QList<pid_t> result;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString& name : entries) {
        bool isPid = false;
        const pid_t pid = name.toInt(&isPid);
        if (!isPid || pid == getpid())
            continue;
        QFile environ(u"/proc/"_s + name + u"/environ"_s);
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry))
            result.append(pid);
    }
    return result;
}

// Kills every marked process; true when none is left.
inline bool endMarkedProcesses()
{
    for (int round = 0; round < 50; ++round) {
        const QList<pid_t> left = markedProcesses();
        if (left.isEmpty())
            return true;
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        QTest::qWait(100);
    }
    return markedProcesses().isEmpty();
}

// Started once per test process: a detached shell, outside the test's
// process tree and session, that waits for the test to end and then kills
// what is left.
inline void watchForTestEnd()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const QString script = uR"(
while kill -0 "$1" 2>/dev/null; do sleep 0.5; done
for round in 1 2 3; do
    for e in /proc/[0-9]*/environ; do
        if tr '\0' '\n' < "$e" 2>/dev/null | grep -qxF "$2"; then
            p=${e#/proc/}; kill -9 "${p%/environ}" 2>/dev/null
        fi
    done
    sleep 0.5
done
)"_s;
    QProcess watcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(MarkerName));
    watcher.setProcessEnvironment(env);
    // In a session of its own, so that a kill of the test's process group
    // spares it.
    watcher.setProgram(u"setsid"_s);
    watcher.setArguments({u"/bin/sh"_s, u"-c"_s, script, u"watcher"_s, QString::number(getpid()),
                          QString::fromLatin1(MarkerName) + u'=' + marker()});
    watcher.setStandardInputFile(QProcess::nullDevice());
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    watcher.startDetached();
}

// Runs a program to its end and returns its standard output (empty on a
// failure or a timeout).
inline QByteArray run(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& env, int timeoutMs = 10000,
                      int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// A top-level window as weston's scene graph shows it.
struct View {
    QString title;
    pid_t pid = 0; // the client's; weston's for an X window
    QRect frame;   // the whole surface, decorations included
    QRect opaque;  // the opaque part, empty when the compositor lists none
};

class WestonSession {
public:
    static constexpr int Width = 1280;
    static constexpr int Height = 900;

    ~WestonSession() { stop(); }

    // Starts Xvfb and weston and waits for weston's socket and its X server.
    // On failure says why in `why` (the log's end included).
    bool start(QString* why)
    {
        watchForTestEnd();
        if (!m_dir.isValid() || ::chmod(QFile::encodeName(runtimeDir()).constData(), 0700) != 0) {
            *why = u"no private runtime folder"_s;
            return false;
        }
        m_xvfb.setProcessEnvironment(marked(QProcessEnvironment::systemEnvironment()));
        m_xvfb.setStandardErrorFile(m_dir.filePath(u"xvfb.log"_s));
        m_xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                                 u"%1x%2x24"_s.arg(Width).arg(Height), u"-nolisten"_s, u"tcp"_s});
        QByteArray number;
        if (!QTest::qWaitFor(
                [&] {
                    number += m_xvfb.readAllStandardOutput();
                    return number.endsWith('\n') || m_xvfb.state() == QProcess::NotRunning;
                },
                15000) ||
            number.trimmed().isEmpty()) {
            *why = u"Xvfb did not start: "_s + tail(m_dir.filePath(u"xvfb.log"_s));
            return false;
        }
        m_outerDisplay = u':' + QString::fromLatin1(number.trimmed());

        QFile ini(m_dir.filePath(u"weston.ini"_s));
        // No panel and no screen saver; no on-screen keyboard over text
        // fields (weston's own, not the program's).
        if (!ini.open(QIODevice::WriteOnly) ||
            ini.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                      "[input-method]\npath=\n") <= 0) {
            *why = u"cannot write weston.ini"_s;
            return false;
        }
        ini.close();
        QProcessEnvironment env = marked(QProcessEnvironment::systemEnvironment());
        env.insert(u"DISPLAY"_s, m_outerDisplay);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir());
        env.remove(u"WAYLAND_DISPLAY"_s);
        m_weston.setProcessEnvironment(env);
        m_weston.setStandardOutputFile(QProcess::nullDevice());
        m_weston.setStandardErrorFile(m_dir.filePath(u"weston.err"_s));
        m_weston.start(u"weston"_s,
                       {u"--backend=x11-backend.so"_s, u"--use-pixman"_s,
                        u"--width=%1"_s.arg(Width), u"--height=%1"_s.arg(Height),
                        u"--socket=%1"_s.arg(SocketName), u"--xwayland"_s, u"--debug"_s,
                        u"--config=%1"_s.arg(ini.fileName()), u"--log=%1"_s.arg(logFile())});
        const QRegularExpression listening(u"xserver listening on display (:\\d+)"_s);
        if (!QTest::qWaitFor(
                [&] {
                    const auto match = listening.match(log());
                    if (match.hasMatch())
                        m_xwaylandDisplay = match.captured(1);
                    return (match.hasMatch() && QFile::exists(runtimeDir() + u'/' + SocketName)) ||
                           m_weston.state() == QProcess::NotRunning;
                },
                20000) ||
            m_xwaylandDisplay.isEmpty()) {
            *why = u"weston did not start: "_s + tail(logFile()) + u' ' +
                   tail(m_dir.filePath(u"weston.err"_s));
            return false;
        }
        // A native client needs the seat: without one it has neither input
        // nor a clipboard.
        int code = -1;
        if (!QTest::qWaitFor(
                [&] {
                    return run(u"wayland-info"_s, {}, clientEnvironment(), 10000, &code)
                        .contains("wl_seat");
                },
                10000) &&
            code == 0) {
            *why = u"weston has no seat"_s;
            return false;
        }
        return true;
    }

    // A session bus of the desktop's own, as a login has: what a client
    // starts on it (the accessibility bus that GTK and Qt look for) lives and
    // ends with this desktop, not with the test's bus. The clients get it
    // from clientEnvironment() once it runs.
    bool startSessionBus()
    {
        m_bus.setProcessEnvironment(clientEnvironment());
        m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QByteArray address;
        if (!QTest::qWaitFor(
                [&] {
                    address += m_bus.readAllStandardOutput();
                    return address.endsWith('\n') || m_bus.state() == QProcess::NotRunning;
                },
                10000) ||
            address.trimmed().isEmpty())
            return false;
        m_busAddress = QString::fromLatin1(address.trimmed());
        return true;
    }

    void stop()
    {
        endMarkedProcesses();
        m_bus.waitForFinished(1000);
        m_weston.waitForFinished(1000);
        m_xvfb.waitForFinished(1000);
    }

    // The environment for a client of this desktop: the marker, weston's
    // socket, Xwayland as the X display and the desktop's session bus. The session type is Wayland,
    // as on a GNOME desktop; the caller chooses each program's toolkit back end.
    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment env = marked(QProcessEnvironment::systemEnvironment());
        env.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir());
        env.insert(u"WAYLAND_DISPLAY"_s, SocketName);
        env.insert(u"DISPLAY"_s, m_xwaylandDisplay);
        env.insert(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        env.insert(u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s);
        if (!m_busAddress.isEmpty())
            env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
        for (const QString& name :
             {u"QT_QPA_PLATFORM"_s, u"SAL_USE_VCLPLUGIN"_s, u"GDK_BACKEND"_s, u"XAUTHORITY"_s})
            env.remove(name);
        return env;
    }

    QString runtimeDir() const { return m_dir.path(); }
    QString outerDisplay() const { return m_outerDisplay; }
    QString xwaylandDisplay() const { return m_xwaylandDisplay; }
    QString log() const
    {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // The pid that weston's scene graph gives an X window: weston's own, as
    // weston made Xwayland's connection.
    pid_t westonPid() const { return static_cast<pid_t>(m_weston.processId()); }

    // The top-level windows, the one in front first.
    QList<View> views() const
    {
        const QString graph = QString::fromLocal8Bit(
            run(u"weston-debug"_s, {u"scene-graph"_s}, clientEnvironment(), 5000));
        static const QRegularExpression head(
            u"^\\s*View \\d+ \\(role [^,]*, PID (\\d+), .*top-level window '(.*)'(?: of [^,]*)?, 0x"_s);
        static const QRegularExpression position(
            u"^\\s*position: \\((-?\\d+), (-?\\d+)\\) -> \\((-?\\d+), (-?\\d+)\\)"_s);
        static const QRegularExpression opaque(
            u"^\\s*\\[opaque: \\((-?\\d+), (-?\\d+)\\) -> \\((-?\\d+), (-?\\d+)\\)\\]"_s);
        auto rect = [](const QRegularExpressionMatch& m) {
            return QRect(QPoint(m.captured(1).toInt(), m.captured(2).toInt()),
                         QPoint(m.captured(3).toInt() - 1, m.captured(4).toInt() - 1));
        };
        QList<View> result;
        View* current = nullptr;
        for (const QString& line : graph.split(u'\n')) {
            if (const auto m = head.match(line); m.hasMatch()) {
                result.append({m.captured(2), static_cast<pid_t>(m.captured(1).toInt()), {}, {}});
                current = &result.last();
            } else if (line.contains(u"View "_s)) {
                current = nullptr;
            } else if (const auto m = position.match(line); current && m.hasMatch()) {
                current->frame = rect(m);
            } else if (const auto m = opaque.match(line); current && m.hasMatch()) {
                current->opaque = rect(m);
            }
        }
        return result;
    }

    std::optional<View> view(const QString& title) const
    {
        for (const View& v : views()) {
            if (v.title == title)
                return v;
        }
        return std::nullopt;
    }

    // xdotool on the outer display, which weston's window fills from 0,0.
    QString xdotool(const QStringList& arguments) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_outerDisplay);
        return QString::fromLocal8Bit(run(u"xdotool"_s, arguments, env)).trimmed();
    }

    // weston follows the outer pointer by its movements: from 0,0 each time,
    // the target is where weston puts its pointer.
    void click(QPoint at) const
    {
        xdotool({u"mousemove"_s, u"0"_s, u"0"_s});
        QTest::qWait(30);
        xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(30);
        xdotool({u"click"_s, u"1"_s});
        QTest::qWait(80);
    }

    // Brings the window of that title in front with weston's window
    // switcher (Super+Tab); true once it is the front window. Each switch
    // is given time to show before the next one.
    bool bringToFront(const QString& title) const
    {
        const auto inFront = [&] {
            const QList<View> all = views();
            return !all.isEmpty() && all.constFirst().title == title;
        };
        if (inFront())
            return true;
        for (int attempt = 0; attempt < 6; ++attempt) {
            xdotool({u"keydown"_s, u"Super_L"_s});
            QTest::qWait(100);
            xdotool({u"key"_s, u"Tab"_s});
            QTest::qWait(100);
            xdotool({u"keyup"_s, u"Super_L"_s});
            if (QTest::qWaitFor(inFront, 3000))
                return true;
        }
        return false;
    }

    // The view of that title, once weston shows one within the time; none
    // after it.
    std::optional<View> waitForView(const QString& title, int timeoutMs = 10000) const
    {
        std::optional<View> found;
        (void)QTest::qWaitFor([&] { return (found = view(title)).has_value(); }, timeoutMs);
        return found;
    }

    // A screenshot of the whole desktop, for a person to look at, saved in
    // the folder under weston's own name for it.
    bool screenshot(const QString& folder) const
    {
        QProcess shooter;
        shooter.setProcessEnvironment(clientEnvironment());
        shooter.setWorkingDirectory(folder);
        shooter.start(u"weston-screenshooter"_s, {});
        return shooter.waitForFinished(15000) && shooter.exitStatus() == QProcess::NormalExit &&
               shooter.exitCode() == 0;
    }

private:
    static inline const QString SocketName = QStringLiteral("wayland-orvalis-test");

    static QProcessEnvironment marked(QProcessEnvironment env)
    {
        env.insert(QString::fromLatin1(MarkerName), marker());
        return env;
    }

    QString logFile() const { return m_dir.filePath(u"weston.log"_s); }

    static QString tail(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return u"(no "_s + file + u')';
        const QByteArray text = f.readAll();
        return QString::fromLocal8Bit(text.right(600)).simplified();
    }

    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QProcess m_weston;
    QProcess m_bus;
    QString m_outerDisplay;
    QString m_busAddress;
    QString m_xwaylandDisplay;
};

// Where the program's 607 x 419 client area lies in a view of its window:
// the bottom of the window's content, below the menu bar. weston's X window
// manager counts a one-pixel border of its frame into the opaque part.
inline QRect clientArea(const View& view, bool xWindow)
{
    QRect content = view.opaque.isEmpty() ? view.frame : view.opaque;
    if (xWindow)
        content.adjust(1, 1, -1, -1);
    return QRect(content.left(), content.bottom() + 1 - 419, 607, 419);
}

} // namespace wayland
