// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/fontmap.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

// A phrase (bytes in a family's font) as the Unicode text it stands for.
// - Codes decided by the editor's entries, the user's map or the library's
//   encoding go through that map's TECkit converter a run at a time, so its
//   contextual rules apply (a final sigma at the end of a run, a vowel sign
//   typed before its consonant put after it); a run TECkit cannot convert
//   falls back to the codes' own meanings. The runs of a text go to each
//   converter together (a map in the helper costs one exchange per text),
//   and a map whose conversion fails (it crashes TECkit in the helper, or
//   never ends) leaves every run of it to the codes' own meanings and is
//   named in the result, once.
// - Every other code takes its meaning code by code.
// - Tab, line feed and carriage return are themselves, always.
// - A code with no meaning becomes U+F000 + code (the private-use convention
//   of symbol fonts) and is counted. A meaning presumed from Latin names
//   counts as none unless presumed meanings are taken.
// - A right-to-left phrase is put in reading order line by line
//   (ReadingOrder) before it is converted, so the maps see the text in the
//   order it is read: a bracket read mirrored goes through its map as the
//   code of its mirror, and a run goes on across the marks between its
//   codes.
// The result is in NFC.
class UnicodeText {
public:
    struct Options {
        bool rightToLeft = false;
        bool presumedOk = false; // take presumed Latin meanings as meanings
    };

    struct Result {
        QString text;
        // How often each code went out without a meaning (as U+F000 + code).
        std::array<quint64, 256> unmeant{};
        // Of those, the codes that had a presumed meaning.
        std::array<bool, 256> presumed{};
        // The maps whose conversion failed here, with why; their runs took
        // the codes' own meanings. A map fails once: it is not tried again.
        struct MapFailure {
            QString fileName;
            QString message;
        };
        QList<MapFailure> mapFailures;

        // The codes counted, in code order.
        QList<uchar> codesWithoutMeaning() const;
        bool hasPresumed() const;
        quint64 unmeantCount() const; // every occurrence
    };

    explicit UnicodeText(std::shared_ptr<const FontMap> map);

    Result convert(const QByteArray& phrase, Options options) const;

    // What one code stands for alone, as the conversion takes it: its
    // meaning, or U+F000 + code.
    QString unitText(uchar code, bool presumedOk) const;

    const FontMap& map() const { return *m_map; }

private:
    // How a code goes out.
    enum class Kind : uchar { Itself, Edits, UserMap, Encoding, Meaning, Presumed, Unknown };
    struct Item;
    struct Sink;
    struct Pending;

    void prepareTables();
    void appendLine(const uchar* codes, qsizetype length, Options options, Sink& sink) const;
    void appendItems(const std::vector<Item>& items, Options options, Sink& sink) const;
    void appendRun(const MapConverter& converter, const QByteArray& run, Sink& sink) const;
    void appendMarkedRun(const MapConverter& converter, const QByteArray& run,
                         const std::vector<std::pair<qsizetype, char16_t>>& marks,
                         Sink& sink) const;
    void resolve(Sink& sink, Options options) const;
    void resolveRun(const Pending& pending, Sink& sink, Options options, std::u16string& out) const;
    void resolveMarkedRun(const Pending& pending, Sink& sink, Options options,
                          std::u16string& out) const;
    void appendCode(uchar code, bool mirrored, Options options, Sink& sink) const;
    void appendCodeTo(uchar code, bool mirrored, Options options, Result& result,
                      std::u16string& out) const;

    std::shared_ptr<const FontMap> m_map;
    std::array<Kind, 256> m_kinds{};
    std::array<QString, 256> m_texts; // the meaning, or U+F000 + code
    std::array<QString, 256> m_privateUse;
    // For lines read right to left, with presumed meanings taken or not:
    // the code's text reads right to left alone (ReadingOrder), and is
    // mirrored there.
    std::array<std::array<bool, 256>, 2> m_readsRightToLeft{};
    std::array<std::array<bool, 256>, 2> m_mirrored{};
    // For a mirrored code of a converter, the code of the same converter
    // that stands for its mirror ('(' for ')'), -1 where there is none: read
    // mirrored, the code goes through the map as that code.
    std::array<std::array<int, 256>, 2> m_mirrorCode{};
    std::array<bool, 256> m_accent{}; // a glyph of no advance
    // The converter a code goes through, if any; what it gives alone, and
    // whether it is counted as having no meaning (presumed taken or not).
    std::array<const MapConverter*, 256> m_converters{};
    std::array<std::array<std::u16string, 256>, 2> m_out;
    std::array<std::array<bool, 256>, 2> m_counted{};
};
