// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/mapconverter.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A user's own TECkit mapping file for a family, run through the TECkit
// library: a source (.map), which is compiled here, or a compiled table
// (.tec). It decides only the codes it maps; conversion stops at a byte it
// does not map instead of putting U+FFFD, so those codes are left to the
// font. What each code means in it is read by MapProbe. A map the user gave
// is read and converted in the map helper only (MapReader, MapHelper), since
// TECkit crashes on some sources and some compiled tables; in the program's
// own process a UserMap converts only the program's own tables. A compiled
// table is checked (TecTable) before TECkit sees it.
class UserMap : public MapConverter {
public:
    // No map: decides no code.
    UserMap();

    // By the file's suffix: ".map" is compiled, anything else read as a table.
    static UserMap load(const QString& path);
    static UserMap fromSource(const QByteArray& source, const QString& fileName);
    static UserMap fromCompiled(const QByteArray& table, const QString& fileName);
    // A source compiled into a table, or TECkit's messages.
    static std::optional<QByteArray> compile(const QByteArray& source, QString* error);

    QString fileName() const override { return m_fileName; }
    // TECkit's own messages, each with its line, for a map that does not
    // compile; or why a compiled table cannot be used. Empty when usable.
    QString error() const { return m_error; }
    bool isUsable() const { return m_converter != nullptr; }
    // The table TECkit converts with; empty when not usable.
    QByteArray compiledTable() const;

    // The whole text at once (the end of the buffer is the end of the text);
    // none where the map stops at an unmapped byte or TECkit fails.
    std::optional<std::u32string> convert(const QByteArray& bytes) const;
    // Each run as convert() gives it; nothing here fails as a whole.
    std::vector<std::optional<std::u32string>>
    convertRuns(const std::vector<QByteArray>& runs, QString* failure = nullptr) const override;

private:
    struct Converter;

    QString m_fileName;
    QString m_error;
    std::shared_ptr<Converter> m_converter;
};
