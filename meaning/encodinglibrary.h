// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <string>

class FontFace;
class UserMap;

// The legacy encodings shipped with the program: one table per encoding
// (<id>.enc, with its compiled TECkit form <id>.tec beside it) in the data
// folder's orvalis/encodings: <program>/../share/orvalis/encodings when run
// from the build tree or installed, then each of $XDG_DATA_DIRS (the first
// table of an id wins). Their TECkit forms were checked when the program was
// built, so they convert in the program's own process.
struct Encoding {
    QString id;     // "sil-galatia"
    QString name;   // "SIL Galatia (legacy)"
    QString script; // "Greek"
    QStringList aliases;
    QStringList sources; // where the facts come from, with their terms
    // Each code's own meaning, none where the table has no line for it.
    std::array<std::u32string, 256> codes{};
    // The codes that the rules take with their neighbours (the left of a
    // byte rule): a code that means nothing alone, such as the vowel piece
    // of a syllable, still goes through the encoding with its neighbours.
    std::array<bool, 256> inRules{};
    QString tablePath;    // the .enc file
    QString compiledPath; // the .tec beside it
};

class EncodingLibrary {
public:
    // The library of the data folders above, read once.
    static const EncodingLibrary& installed();
    // The tables of one folder only (for the tests).
    static EncodingLibrary fromFolder(const QString& folder);
    // The tables of the folders in order, the first table of an id winning.
    static EncodingLibrary fromFolders(const QStringList& folders);
    // The folders installed() reads, in order (XDG_DATA_DIRS as it is now).
    static QStringList dataFolders();
    // One table read strictly: none, with *error set, for a table that is
    // not of the format in every line (and for one whose id is not its file
    // name), so that a broken or hostile file in a data folder is skipped.
    static std::shared_ptr<const Encoding> readTable(const QString& path, QString* error);

    const QList<std::shared_ptr<const Encoding>>& all() const { return m_all; }
    std::shared_ptr<const Encoding> byId(const QString& id) const;

    // A family name folded for comparing with the aliases: case, spaces,
    // hyphens and underscores, the style words (Bold, Italic, Regular...)
    // and a PDF subset prefix ("ABCDEF+") taken away.
    static QString foldName(const QString& family);
    // The encodings one of whose aliases (or name) folds to the family's
    // folded name; several when the name is ambiguous.
    QList<std::shared_ptr<const Encoding>> byFamilyName(const QString& family) const;

    // The encoding's TECkit converter (stopping at a byte the table does not
    // map), made once; null where its compiled form cannot be read.
    std::shared_ptr<const UserMap> converter(const Encoding& encoding) const;

private:
    QList<std::shared_ptr<const Encoding>> m_all;
    QHash<QString, std::shared_ptr<const Encoding>> m_byId;
    QHash<QString, QList<std::shared_ptr<const Encoding>>> m_byFoldedName;
    mutable QHash<QString, std::shared_ptr<const UserMap>> m_converters;
};

// A font's fingerprint: the codes it has glyphs for and each one's advance
// width per 1000 em, as text ("20:250 41:722 ..."), so that a renamed copy
// of a font is known as the font it copies.
namespace FontFingerprint {
// Empty for a family with no font file.
QString of(const QString& family);
// The same of a face already open; empty for a face not found.
QString of(const FontFace& face);
} // namespace FontFingerprint

// The encoding a user chose for a family, kept in a small file of its own,
// <family>.encoding in the maps folder, with the font's fingerprint at the
// time of the choice.
namespace EncodingChoice {
struct Choice {
    QString encodingId;
    QString fingerprint;
};
// The choice's file; empty for a family that cannot be a file name.
QString path(const QString& family, const QString& mapsFolder);
// None where there is no choice, or its file cannot be read or is not one.
std::optional<Choice> read(const QString& family, const QString& mapsFolder);
// Writes the choice (atomically); false with *error set when it cannot.
bool write(const QString& family, const Choice& choice, const QString& mapsFolder, QString* error);
// Takes the choice back; the family is then recognised again, if at all.
bool clear(const QString& family, const QString& mapsFolder, QString* error);
// The families whose recorded fingerprint equals the given one.
QStringList familiesWithFingerprint(const QString& fingerprint, const QString& mapsFolder);
} // namespace EncodingChoice

// Which library encoding is in force for a family, and why.
struct EncodingInForce {
    enum class Reason { None, Forced, Chosen, ByName, ByFingerprint, Ambiguous };
    Reason reason = Reason::None;
    std::shared_ptr<const Encoding> encoding; // null for None and Ambiguous
    QStringList candidates;                   // the ids, for Ambiguous
    QStringList candidateNames;               // their names, in the same order
    QString copiedFamily;                     // ByFingerprint: the family whose choice it takes

    // Why, as the tooltip says it: "recognised by name", "chosen"...; for
    // Ambiguous, the candidates; empty for None.
    QString reasonText() const;
};
