// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Small file helpers of the meaning layer's tests: a fixture map's bytes, and
// a file written whole (maps, entries and fonts put where a test wants them).

#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef ORVALIS_MAP_FIXTURES
// A map of tests/fixtures/maps; empty when it cannot be read.
inline QByteArray fixtureMap(const QString& name)
{
    QFile file(QStringLiteral(ORVALIS_MAP_FIXTURES) + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
#endif

// Replaces the file with the data; false when any of it could not be written.
inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
