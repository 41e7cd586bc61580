// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A program started from a command line the way a shell would start it, but
// with no shell: the line is split like a shell's, a name with a slash is a
// path and any other name is looked up on PATH. It runs detached, so it is
// not our child and may outlive us.
class DetachedProgram {
public:
    // None when the line is empty, or its program cannot be found or started.
    static std::optional<DetachedProgram> start(const QString& commandLine);

    qint64 pid() const { return m_pid; }
    // Its end cannot be waited for, so its entry under /proc tells: an ended
    // program that nobody has reaped yet is a zombie, and a different start
    // time means its pid has passed to another process.
    bool hasExited() const;

private:
    explicit DetachedProgram(qint64 pid);

    qint64 m_pid;
    QByteArray m_startTime;
};
