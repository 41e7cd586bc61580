#pragma once

// What the benchmarks of the window share: a settings folder of their own,
// and the test peer's log.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace bench {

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
    lines.removeIf([](const QString& line) { return !line.startsWith(QStringLiteral("Execute ")); });
    return lines;
}

} // namespace bench
