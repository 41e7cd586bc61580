// SPDX-License-Identifier: GPL-3.0-or-later
// The map editor's writer: a family's name and entries made of any bytes go
// through MapEdits::source, and TECkit must compile what it wrote and give
// every entry back as it was, whatever the name holds (quotes, semicolons,
// line breaks, a backslash that TECkit would take as a line join). The
// entries are typed as the editor's user types them, through parseMeaning,
// which must only take what a map can give and read its own code points
// back. TECkit is run in process here: a source of ours that crashed its
// compiler would be a finding.
//
// Input: one byte for the name (bit 7: UTF-16, so that half surrogate pairs
// and any control come through; the rest its length in units), the name,
// then entries: a code, a byte whose bit 7 says typed text (its low bits
// the length in bytes, UTF-8) rather than code points (its low 3 bits one
// less than their count, each 3 bytes, written "U+XXXX" whatever the value).
#include "fuzzcheck.h"
#include "meaning/mapedits.h"
#include "meaning/mapprobe.h"
#include "meaning/usermap.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

bool isEntryText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    const QList<uint> points = text.toUcs4();
    for (uint point : points) {
        if (point == 0 || point > 0x10FFFF)
            return false;
    }
    return points.size() <= 32;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool has(size_t n) const { return size - at >= n; }
    uint8_t byte() { return data[at++]; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    if (!in.has(1))
        return 0;
    const uint8_t head = in.byte();
    QString family;
    if (head & 0x80) {
        const size_t units = head & 0x7F;
        for (size_t i = 0; i < units && in.has(2); ++i) {
            const uint8_t low = in.byte();
            family.append(QChar(char16_t(low | (in.byte() << 8))));
        }
    } else {
        const size_t length = std::min<size_t>(head, in.size - in.at);
        family =
            QString::fromUtf8(reinterpret_cast<const char*>(in.data + in.at), qsizetype(length));
        in.at += length;
    }

    MapEdits::Entries entries;
    while (in.has(2)) {
        const uchar code = in.byte();
        const uint8_t kind = in.byte();
        QString typed;
        if (kind & 0x80) {
            const size_t length = std::min<size_t>(kind & 0x3F, in.size - in.at);
            typed = QString::fromUtf8(reinterpret_cast<const char*>(in.data + in.at),
                                      qsizetype(length));
            in.at += length;
        } else {
            QStringList points;
            for (int i = 0; i <= (kind & 7) && in.has(3); ++i) {
                const uint value = (uint(in.byte()) << 16) | (uint(in.byte()) << 8) | in.byte();
                points.append(u"U+"_s + QString::number(value, 16));
            }
            typed = points.join(u' ');
        }
        QString why;
        const std::optional<QString> meaning = MapEdits::parseMeaning(typed, &why);
        check(meaning || !why.isEmpty(), "a refused meaning says why");
        if (!meaning)
            continue;
        if (meaning->isEmpty()) {
            check(typed.isEmpty(), "only nothing clears an entry");
            entries.remove(code);
            continue;
        }
        check(isEntryText(*meaning), "a meaning taken is text a map can give");
        check(MapEdits::parseMeaning(MapEdits::codePoints(*meaning)) == meaning,
              "a meaning's code points read back as the meaning");
        entries.insert(code, *meaning);
    }

    const QByteArray source = MapEdits::source(family, entries);
    // The name stays in its comments: the only lines that are not comments
    // are the EncodingName, the pass and one rule per entry.
    static const QRegularExpression ruleLine(
        u"^0x[0-9A-F]{2} <> U\\+[0-9A-F]{4,6}( U\\+[0-9A-F]{4,6})* ; .*$"_s);
    static const QRegularExpression nameLine(u"^EncodingName \"[A-Za-z0-9-]+\"$"_s);
    qsizetype rules = 0;
    for (const QString& line : QString::fromUtf8(source).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u';') || line == u"pass(Byte_Unicode)"_s)
            continue;
        check(!line.endsWith(u'\\'), "no line is joined to the next");
        if (line.startsWith(u"EncodingName"_s)) {
            check(nameLine.match(line).hasMatch(), "the EncodingName is plain");
            continue;
        }
        check(ruleLine.match(line).hasMatch(), "every other line is a rule");
        ++rules;
    }
    check(rules == entries.size(), "one rule an entry");

    QString error;
    const std::optional<QByteArray> table = UserMap::compile(source, &error);
    check(table.has_value(), "TECkit compiles what the editor writes");
    const UserMap map = UserMap::fromCompiled(*table, u"fuzz.edits.map"_s);
    check(map.isUsable(), "the compiled entries are a map");
    const auto readings = MapProbe::readAll(map);
    for (int code = 0; code < 256; ++code) {
        const auto entry = entries.constFind(uchar(code));
        if (entry == entries.constEnd()) {
            check(!readings[code].has_value(), "a code without an entry is left to the font");
            continue;
        }
        check(readings[code].has_value() && readings[code]->text == *entry,
              "every entry reads back as it was made");
        check(readings[code]->otherForms.isEmpty(), "an entry has one form");
    }
    return 0;
}
