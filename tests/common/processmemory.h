// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A process's memory as the kernel counts it: the resident set now (VmRSS)
// and its peak (VmHWM), in KiB, from /proc/<pid>/status. -1 when the process
// or the field is not there.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace memory {

inline qint64 statusField(const QString& pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        // "VmRSS:	   12345 kB"
        const qint64 kib = line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kib : -1;
    }
    return -1;
}

inline qint64 residentKib(const QString& pid = QStringLiteral("self"))
{
    return statusField(pid, "VmRSS");
}

inline qint64 peakResidentKib(const QString& pid = QStringLiteral("self"))
{
    return statusField(pid, "VmHWM");
}

} // namespace memory
