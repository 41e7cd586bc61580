// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

// Writing to a descriptor the layer was handed (--convert's standard
// output, the pipe from the child that reads a map), where write() may take
// only part of the bytes or be interrupted by a signal.
namespace FileDescriptor {

// Every byte of data, going on after a short write and an interrupted one;
// false on an error (a full disk, a descriptor not open for writing).
bool writeAll(int fd, const QByteArray& data);

} // namespace FileDescriptor
