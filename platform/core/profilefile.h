// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// An INI-format profile file, read and written one entry at a time.
//
// Every call reads the file afresh and every write replaces it whole, so no
// handle is held between calls. Sections and keys match without regard to
// (ASCII) case; the first section and the first key of a name win. Writing
// keeps every other line, comment and blank line byte for byte, adds a missing
// section at the end of the file and a missing key at the end of its section.
// A write goes to a temporary file in the same folder which is flushed and
// renamed over the old one, with the old one's mode: a crash or a full disk
// leaves the old file or the complete new one, and a refused write leaves the
// file exactly as it was. A file that is there but is no regular file (a
// named pipe, a device) reads as a missing one and is never written.
class ProfileFile {
public:
    // A bare file name lives in profileDirectory(); a name with a directory is
    // used as it is.
    explicit ProfileFile(QString fileName);

    // $XDG_CONFIG_HOME/orvalis, or ~/.config/orvalis when XDG_CONFIG_HOME is
    // unset or empty.
    static QString profileDirectory();

    const QString& fileName() const { return m_fileName; }
    const QString& path() const { return m_path; }

    // The value (at most 255 characters) when the key is present, even when it
    // is empty; the default when the file, the section or the key is missing.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // The value converted by Numbers::parseInteger (with "0x" allowed), or the
    // default when it is missing or does not convert.
    qint32 readInteger(const QString& section, const QString& key, qint32 def) const;
    // readInteger with the default 1 or 0; true when the integer is not 0.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each throws Failure("Unable to write to <fileName>") when the file
    // cannot be written; the file is then left as it was.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint32 value);
    void writeBool(const QString& section, const QString& key, bool value);

private:
    QString m_fileName;
    QString m_path;
};
