#pragma once

#include "meaning/mapprobe.h"

#include <QByteArray>
#include <QString>

// A map file loaded and read (MapProbe) in a child process. TECkit's
// compiler crashes on some malformed sources (a segmentation fault in
// Compiler::SetMinMax, found by fuzzing), and a user's file must not take
// the program with it: a child that dies, or takes longer than the
// deadline, leaves an error and no readings.
namespace MapReader {

struct Result {
    QString fileName;
    QString error;
    MapProbe::Readings readings;
    QByteArray table; // the compiled table, empty on an error
};

// By the file's suffix, as UserMap::load takes it.
Result readInChild(const QString& path, int deadlineMs = 5000);
// The same for a map in memory, a source or a compiled table.
Result readInChild(const QByteArray& data, bool source, const QString& fileName,
                   int deadlineMs = 5000);

} // namespace MapReader
