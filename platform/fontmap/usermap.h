#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>

// A user's own TECkit mapping file for a family, run through the TECkit
// library: a source (.map), which is compiled here, or a compiled table
// (.tec). It decides only the codes it maps; conversion stops at a byte it
// does not map instead of putting U+FFFD, so those codes are left to the
// font.
//
// What a code means in a map is context-dependent (a final sigma rule gives
// 's' another form at a word's end), so a code's own meaning is read inside
// a word: the code is converted between two copies of a context letter (a
// byte that the map turns into a single letter alone; 'a' to 'z' first), and
// the letters' output is cut off both ends by position, one code point each,
// preferring a context letter whose output around the code is what it is
// without the code between (so that a code whose text begins or ends like
// its neighbour's cannot slide against it). A map whose letters give more
// than one code point is cut by content where only one cut fits. The code's
// other forms (at the end of a word, before a space, at the start of a
// word, alone) are read the same way and kept where they differ from the
// meaning inside a word. A map without a single-letter byte is read code by
// code alone.
class UserMap {
public:
    struct OtherForm {
        QString where; // "at the end of a word", "alone"...
        QString text;
    };
    struct Reading {
        QString text; // empty when the map deletes the code
        QList<OtherForm> otherForms;
    };

    // No map: decides no code.
    UserMap();

    // By the file's suffix: ".map" is compiled, anything else read as a table.
    static UserMap load(const QString& path);
    static UserMap fromSource(const QByteArray& source, const QString& fileName);
    static UserMap fromCompiled(const QByteArray& table, const QString& fileName);
    // A source compiled into a table, or TECkit's messages.
    static std::optional<QByteArray> compile(const QByteArray& source, QString* error);

    QString fileName() const { return m_fileName; }
    // TECkit's own messages, each with its line, for a map that does not
    // compile; or why a compiled table cannot be used. Empty when usable.
    QString error() const { return m_error; }
    bool isUsable() const { return m_converter != nullptr; }
    // The table TECkit converts with; empty when not usable.
    QByteArray compiledTable() const;

    // The whole text at once (the end of the buffer is the end of the text);
    // none where the map stops at an unmapped byte or TECkit fails.
    std::optional<std::u32string> convert(const QByteArray& bytes) const;

    // Every code's reading; none for a code the map leaves to the font.
    std::array<std::optional<Reading>, 256> readAll() const;

    // A map file loaded and read in a child process. TECkit's compiler
    // crashes on some malformed sources (a segmentation fault in
    // Compiler::SetMinMax, found by fuzzing), and a user's file must not take
    // the program with it: a child that dies, or takes longer than the
    // deadline, leaves an error and no readings.
    struct Result {
        QString fileName;
        QString error;
        std::array<std::optional<Reading>, 256> readings;
        QByteArray table; // the compiled table, empty on an error
    };
    static Result readInChild(const QString& path, int deadlineMs = 5000);
    // The same for a map in memory, a source or a compiled table.
    static Result readInChild(const QByteArray& data, bool source, const QString& fileName,
                              int deadlineMs = 5000);

private:
    struct Converter;

    QString m_fileName;
    QString m_error;
    std::shared_ptr<Converter> m_converter;
};
