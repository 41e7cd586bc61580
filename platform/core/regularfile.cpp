// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

RegularFile::Status fail(QString* error, RegularFile::Status status, const QString& why)
{
    if (error)
        *error = why;
    return status;
}

void closeDescriptor(int fd)
{
    // Linux closes the descriptor even when close() is interrupted.
    ::close(fd);
}

} // namespace

RegularFile::Status RegularFile::open(QFile& file, QString* error)
{
    if (error)
        error->clear();
    if (file.isOpen())
        file.close();
    const QByteArray name = QFile::encodeName(file.fileName());
    if (name.isEmpty())
        return fail(error, Status::Missing, qt_error_string(ENOENT));
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int why = errno;
        return fail(error, why == ENOENT || why == ENOTDIR ? Status::Missing : Status::Failed,
                    qt_error_string(why));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int why = errno;
        closeDescriptor(fd);
        return fail(error, Status::Failed, qt_error_string(why));
    }
    if (!S_ISREG(info.st_mode)) {
        closeDescriptor(fd);
        if (S_ISDIR(info.st_mode))
            return fail(error, Status::Folder, u"it is a folder, not a file"_s);
        return fail(error, Status::NotRegular, u"it is not an ordinary file"_s);
    }
    // The flag was for the open alone: reads go on as they always did.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int why = errno;
        closeDescriptor(fd);
        return fail(error, Status::Failed, qt_error_string(why));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString why = file.errorString();
        closeDescriptor(fd);
        return fail(error, Status::Failed, why);
    }
    return Status::Opened;
}

std::optional<QByteArray> RegularFile::read(const QString& path, QString* error, Status* status)
{
    QFile file(path);
    const Status opened = open(file, error);
    if (status)
        *status = opened;
    if (opened != Status::Opened)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        if (status)
            *status = Status::Failed;
        return std::nullopt;
    }
    return bytes;
}
