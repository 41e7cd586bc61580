// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/mapreader.h"

#include "platform/core/regularfile.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace MapReader {

QString tooLarge(qsizetype bytes)
{
    if (bytes <= MaxBytes)
        return {};
    return u"it is %1 MiB, larger than the %2 MiB a map may be"_s
        .arg(QString::number(double(bytes) / (1024 * 1024), 'f', 1))
        .arg(MaxBytes / (1024 * 1024));
}

// The file is read on the calling thread and must not block: RegularFile
// takes nothing but a regular file. Its size is looked at before anything
// is read, so a huge file costs no memory.
Result read(const QString& path, int deadlineMs, const std::atomic_bool* cancel)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    QString why;
    if (RegularFile::open(file, &why) != RegularFile::Status::Opened)
        return {name, u"cannot be read: "_s + why, {}, {}, {}};
    if (const QString large = tooLarge(file.size()); !large.isEmpty())
        return {name, large, {}, {}, {}};
    const QByteArray data = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {name, u"cannot be read: "_s + file.errorString(), {}, {}, {}};
    if (const QString large = tooLarge(data.size()); !large.isEmpty())
        return {name, large, {}, {}, {}};
    return read(data, path.endsWith(u".map"_s), name, deadlineMs, cancel);
}

Result read(const QByteArray& data, bool source, const QString& fileName, int deadlineMs,
            const std::atomic_bool* cancel)
{
    if (const QString large = tooLarge(data.size()); !large.isEmpty())
        return {fileName, large, {}, {}, {}};
    MapHelper::Reading reading = MapHelper::read(data, source, fileName, deadlineMs, cancel);
    return {fileName, reading.error, std::move(reading.readings), std::move(reading.table),
            std::move(reading.converter)};
}

} // namespace MapReader
