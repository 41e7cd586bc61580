// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/mapconverter.h"
#include "meaning/maphelper.h"
#include "meaning/mapprobe.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

// A map file read (MapProbe) in the map helper, never in the program:
// TECkit's compiler crashes on some malformed sources (a segmentation fault
// in Compiler::SetMinMax, found by fuzzing), and some compiled tables crash
// its converter or send it round for ever, and a user's file must not take
// the program with it. A helper that dies, or takes longer than the
// deadline, leaves an error and no readings. The file is read here, through
// RegularFile, and a map larger than MaxBytes is refused before TECkit sees
// it: TECkit's compile time grows with the square of the rules, and its
// memory with their number.
namespace MapReader {

// A map of 40,000 rules is about 1.5 MB and takes TECkit three seconds to
// compile; the largest map of a byte font is a few hundred rules.
inline constexpr qsizetype MaxBytes = 4 * 1024 * 1024;

struct Result {
    QString fileName;
    QString error;
    MapProbe::Readings readings;
    QByteArray table; // the compiled table, empty on an error
    // Converts whole texts in the helper; null on an error.
    std::shared_ptr<const MapConverter> converter;
};

// By the file's suffix, as UserMap::load takes it.
Result read(const QString& path, int deadlineMs = MapHelper::ReadDeadlineMs,
            const std::atomic_bool* cancel = nullptr);
// The same for a map in memory, a source or a compiled table.
Result read(const QByteArray& data, bool source, const QString& fileName,
            int deadlineMs = MapHelper::ReadDeadlineMs, const std::atomic_bool* cancel = nullptr);

// Why a map of this many bytes is refused; empty when it is not.
QString tooLarge(qsizetype bytes);

} // namespace MapReader
