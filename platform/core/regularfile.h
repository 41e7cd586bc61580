// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// Opening a file the program reads without hanging on it. open() on a named
// pipe waits for a writer, for good when none comes, and a device may never
// end a read; a map, the settings file or the help file named by a user can
// be either. So a file is opened with O_NONBLOCK (and O_CLOEXEC, so that
// TECkit's child and a started program inherit nothing), looked at with
// fstat, and taken only when it is a regular file, whose descriptor is then
// made blocking again. Everything the program reads goes through here.
class RegularFile {
public:
    enum class Status {
        Opened,
        Missing,    // no such file (a dangling symlink included)
        Folder,     // a directory
        NotRegular, // a named pipe, a device, a socket
        Failed,     // any other reason (permissions, a looping symlink...)
    };

    // Opens `file` (by its fileName()) read-only. Unless it is Opened, the
    // file stays closed and `error`, when given, says why in words for the
    // user: the system's text, or "it is a folder, not a file", or "it is not
    // an ordinary file". Opened, Qt knows the file by its descriptor alone:
    // its fileName() is then empty.
    static Status open(QFile& file, QString* error = nullptr);

    // The whole file, or nothing with the reason (and its status, when asked).
    static std::optional<QByteArray> read(const QString& path, QString* error = nullptr,
                                          Status* status = nullptr);
};
