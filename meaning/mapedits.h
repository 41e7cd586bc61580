// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/fontmap.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>

// The user's own meanings for codes of a family, made in the map editor and
// kept as a TECkit source the program writes, <family>.edits.map in the maps
// folder. FontMap reads it before every other source. The file is always one
// that teckit_compile accepts unchanged: one rule per code, a header naming
// the font.
namespace MapEdits {

using Entries = QMap<uchar, QString>; // code -> its text (never empty)
// What one save changes: code -> its new text, or an empty text for an entry
// cleared.
using Changes = QMap<uchar, QString>;

// How long a save waits for another program's save of the same family. A
// save holds the lock for two short reads by TECkit (each with a deadline of
// its own), and the kernel frees the lock of a program that has died.
inline constexpr std::chrono::milliseconds LockWait{5000};

// A meaning as the user types it: the characters themselves ("α"), code
// points ("U+03B1", "U+03B1 U+0301", "03B1"), or a mix; none when it is not
// one of those or names no character TECkit can write (a surrogate, beyond
// U+10FFFF, U+0000). Empty text gives an empty result (the entry cleared).
std::optional<QString> parseMeaning(const QString& typed, QString* why = nullptr);
// The text the other way, as the editor shows it: "U+03B1 U+0301".
QString codePoints(const QString& text);

// The source for a family's entries.
QByteArray source(const QString& family, const Entries& entries);

// The entries in force for the family (read from its file by TECkit, in a
// child); none and a message when the file is broken.
Entries read(const QString& family, const QString& mapsFolder, QString* error = nullptr);

// Writes the entries, replacing the file atomically; compiled first, so a
// file that would not compile is never written. No entries removes the file.
// False and a message on failure, and the old file stays as it was. Taken
// under the family's lock (as save), but whatever the file held is replaced.
bool write(const QString& family, const QString& mapsFolder, const Entries& entries,
           QString* error);

// Keeps the changes beside whatever another program (another map editor on
// the same family) has written to the file since this one read it: under a
// lock (<family>.edits.map.lock beside the file, waited for up to lockWait)
// the file is read again, each changed code takes its new text or loses its
// entry, every other code keeps what the file holds, and the result is
// written as write() does. False and a message when the lock is not had in
// time, the file cannot be read or the result cannot be written; the file
// then stays as it was. saved: the entries the file holds afterwards.
bool save(const QString& family, const QString& mapsFolder, const Changes& changes, QString* error,
          Entries* saved = nullptr, std::chrono::milliseconds lockWait = LockWait);

// Copies a .map or .tec byte for byte into the maps folder as the family's
// map (<family>.map or <family>.tec, the other one put aside), once it has
// been compiled and has converted a test phrase in a child; otherwise false
// with TECkit's message and line, and nothing in force changes.
bool import(const QString& file, const QString& family, const QString& mapsFolder, QString* error);

// One .map holding every code's meaning in force, as one-code rules: the
// entries, then for every other code what the family's map says, each with a
// comment saying where it came from; a header says that an imported map's
// contextual rules are not carried over.
QByteArray exportSource(const FontMap& map);
// That source written to a file of the user's choosing, replacing it
// atomically; false and a message on failure, the old file kept.
bool exportTo(const FontMap& map, const QString& file, QString* error);

} // namespace MapEdits
