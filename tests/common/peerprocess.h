// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The test peer (tests/peer), started by a test as its own child, and what
// it writes in its log: one line per call it received.

#include "platform/conversation/ddenames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace peer {

inline const QString Service = QStringLiteral("Winword");

inline bool serviceIsUp()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        DdeNames::busNameFor(Service));
}

inline QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

inline QStringList startingWith(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

// The log line of an Execute: the conversation and the data in hex.
inline QString executeLine(quint64 conversation, const QByteArray& data)
{
    return QStringLiteral("Execute %1 %2").arg(conversation).arg(QString::fromLatin1(data.toHex()));
}

// The log line of a Clipboard poke of bytes.
inline QString pokeLine(quint64 conversation, const QByteArray& data)
{
    return QStringLiteral("Poke %1 Clipboard text/plain;charset=windows-1252 %2")
        .arg(conversation)
        .arg(QString::fromLatin1(data.toHex()));
}

class Process {
public:
    Process(const QString& log, const QStringList& options)
    {
        m_process.start(
            QStringLiteral(ORVALIS_TEST_PEER),
            QStringList{QStringLiteral("--service"), Service, QStringLiteral("--log"), log} +
                options);
    }
    ~Process() { kill(); }

    bool isServing() { return m_process.waitForStarted() && QTest::qWaitFor(serviceIsUp); }
    // Gone without a word: only the bus sees it go.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace peer
