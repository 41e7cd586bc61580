// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/conversation/detachedprogram.h"

#include "platform/core/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Counted from the first field after the command name.
constexpr int StateField = 0;
constexpr int StartTimeField = 19;

QString findProgram(const QString& name)
{
    if (!name.contains(u'/'))
        return QStandardPaths::findExecutable(name);
    const QFileInfo file(name);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

// The command name comes in parentheses and may itself hold spaces or
// parentheses, so the fields start after the last ')'.
QList<QByteArray> statusFields(qint64 pid)
{
    const QByteArray line = RegularFile::read(u"/proc/%1/stat"_s.arg(pid)).value_or(QByteArray());
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    return line.mid(nameEnd + 1).simplified().split(' ');
}

} // namespace

std::optional<DetachedProgram> DetachedProgram::start(const QString& commandLine)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return std::nullopt;
    const QString program = findProgram(arguments.takeFirst());
    qint64 pid = 0;
    if (program.isEmpty() || !QProcess::startDetached(program, arguments, QString(), &pid))
        return std::nullopt;
    return DetachedProgram(pid);
}

DetachedProgram::DetachedProgram(qint64 pid) : m_pid(pid)
{
    const QList<QByteArray> fields = statusFields(pid);
    if (fields.size() > StartTimeField)
        m_startTime = fields.at(StartTimeField);
}

bool DetachedProgram::hasExited() const
{
    if (m_startTime.isEmpty())
        return true;
    const QList<QByteArray> fields = statusFields(m_pid);
    if (fields.size() <= StartTimeField)
        return true;
    const QByteArray& state = fields.at(StateField);
    return state == "Z" || state == "X" || fields.at(StartTimeField) != m_startTime;
}
