// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the end-to-end tests share: the program started as a user starts it,
// xdotool, which drives the X server as a user's mouse and keyboard would,
// and the way to the program's main window.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace e2e {

// Runs xdotool and returns what it printed, trimmed (nothing on a timeout).
inline QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(15000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

struct MainWindow {
    QString id; // empty when the window did not appear
    int width = 0;
    int height = 0;
    // The client area is the bottom 607 x 419 of the window, below the menu
    // bar.
    int clientTop() const { return height - 419; }
};

// Starts the real program on this X display with its settings in the given
// folder; true once it runs. The "word" it may launch is the given one, found
// first on PATH; by default one that gives up at once, so that the program
// never reaches the real companion of the build.
inline bool startProgram(QProcess& program, const QString& configFolder,
                         const QString& word = QStringLiteral("/bin/false"),
                         const QStringList& arguments = {})
{
    const QString bin = configFolder + QStringLiteral("/bin");
    if (!QDir().mkpath(bin))
        return false;
    QFile::remove(bin + QStringLiteral("/word"));
    if (!QFile::link(word, bin + QStringLiteral("/word")))
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVALIS_BINARY), arguments);
    return program.waitForStarted();
}

// The X window under the pointer once it is moved to a client point of the
// window (the pointer stays there); empty when xdotool fails.
inline QString windowAt(const MainWindow& window, int x, int y)
{
    const QString where =
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id,
                 QString::number(x), QString::number(window.clientTop() + y),
                 QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    return where.section(QStringLiteral("WINDOW="), 1).section(u'\n', 0, 0);
}

// Waits for the main window to be shown and measures it.
inline MainWindow findMainWindow()
{
    MainWindow window;
    // xdotool's search gives up at once, with nothing, when a window it
    // looks at goes away meanwhile (another test's office closing), so it
    // is asked again until the window is there.
    QDeadlineTimer deadline(15000);
    do {
        window.id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), QStringLiteral("^Orvalis 2.0$")})
                        .section(u'\n', 0, 0);
    } while (window.id.isEmpty() && !deadline.hasExpired() && (QTest::qWait(100), true));
    if (window.id.isEmpty())
        return window;
    const QString geometry =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.id});
    auto value = [&geometry](const QString& name) {
        return geometry.section(name + u'=', 1).section(u'\n', 0, 0).toInt();
    };
    window.width = value(QStringLiteral("WIDTH"));
    window.height = value(QStringLiteral("HEIGHT"));
    return window;
}

} // namespace e2e
