// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the benchmarks of the window share: a settings folder of their own,
// the word processor service on a session bus of their own, and the test peer.
#include "platform/conversation/ddenames.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace bench {

inline const QString Service = QStringLiteral("Winword");
constexpr int PeerWaitMs = 10000;

inline bool serviceIsUp()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        DdeNames::busNameFor(Service));
}

// A word processor of the user's must not answer the bench.
inline bool serviceIsFree()
{
    if (!serviceIsUp())
        return true;
    std::fprintf(stderr, "%s is taken: run on a session bus of its own\n",
                 qPrintable(DdeNames::busNameFor(Service)));
    return false;
}

// The test peer as a child of the bench, gone with it.
class Peer {
public:
    Peer(const QString& program, const QString& log, const QStringList& options = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program,
                        QStringList{QStringLiteral("--service"), Service, QStringLiteral("--log"),
                                    log, QStringLiteral("--lifetime"), QStringLiteral("3600000")} +
                            options);
    }
    ~Peer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool isServing()
    {
        return m_process.waitForStarted() && QTest::qWaitFor(serviceIsUp, PeerWaitMs);
    }

private:
    QProcess m_process;
};

// The peer's program was found, and nothing else serves the service.
inline bool readyForPeer(const QString& program)
{
    if (program.isEmpty()) {
        std::fprintf(stderr, "no test peer: build with BUILD_TESTING or name it\n");
        return false;
    }
    return serviceIsFree();
}

// The settings file in a folder of the bench's own, and a search path with no
// word processor in it, so that opening the link never launches one.
inline bool prepareEnvironment(const QTemporaryDir& dir, const QByteArray& settings)
{
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    qputenv("PATH", dir.path().toLocal8Bit());
    if (!QDir(dir.path()).mkpath(QStringLiteral("orvalis")))
        return false;
    QFile file(dir.filePath(QStringLiteral("orvalis/kvt.ini")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(settings) == settings.size();
}

// The Execute lines of the test peer's log, in the order they came.
inline QStringList executeLines(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf(
        [](const QString& line) { return !line.startsWith(QStringLiteral("Execute ")); });
    return lines;
}

} // namespace bench
