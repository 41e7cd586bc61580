// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/filedescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace FileDescriptor {

bool writeAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

} // namespace FileDescriptor
