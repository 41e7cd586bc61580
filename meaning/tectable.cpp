// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/tectable.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace TecTable {

namespace {

constexpr quint32 Magic = 0x714d6170;           // 'qMap'
constexpr quint32 MagicCompressed = 0x7a516d70; // 'zQmp'
constexpr quint32 FileHeaderBytes = 32;
constexpr quint32 PassHeaderBytes = 48;
constexpr quint32 TypeBB = 0x422d3e42, TypeBU = 0x422d3e55, TypeUB = 0x552d3e42,
                  TypeUU = 0x552d3e55, TypeNFC = 0x4e464320, TypeNFD = 0x4e464420;
constexpr quint8 LookupRules = 0xff, LookupIllegalDbcs = 0xfe, LookupUnmapped = 0xfd;
constexpr quint8 LookupRuleTypeMask = 0xc0, LookupExtRules = 0x80, LookupExtCountMask = 0x3f;
constexpr quint8 ElemNonLiteral = 0x40, ElemTypeMask = 0x3f;
constexpr quint8 ElemClass = 1, ElemBGroup = 2, ElemEGroup = 3, ElemOr = 4, ElemAny = 5,
                 ElemEos = 6;
constexpr quint8 RepClass = 1, RepCopy = 7;
// Groups nest no deeper than this in any table TECkit's compiler writes.
constexpr int MaxGroupDepth = 64;

// A range of the table, read big-endian as TECkit writes it; every read is
// checked against the range by the caller first (has()).
struct Bytes {
    const uchar* data = nullptr;
    quint64 size = 0;

    bool has(quint64 at, quint64 count) const { return at <= size && count <= size - at; }
    quint8 u8(quint64 at) const { return data[at]; }
    quint16 u16(quint64 at) const { return quint16(data[at] << 8 | data[at + 1]); }
    quint32 u32(quint64 at) const
    {
        return quint32(data[at]) << 24 | quint32(data[at + 1]) << 16 | quint32(data[at + 2]) << 8 |
               quint32(data[at + 3]);
    }
};

class PassCheck {
public:
    PassCheck(const Bytes& pass, quint32 type) : m_pass(pass)
    {
        m_inputUnicode = (type >> 24) == 'U';
        m_outputUnicode = (type & 0xff) == 'U';
        const quint32 flags = pass.u32(12);
        m_supplementary = (flags & 1) != 0;
        m_pageBase = pass.u32(16);
        m_lookupBase = pass.u32(20);
        m_matchClassBase = pass.u32(24);
        m_repClassBase = pass.u32(28);
        m_stringListBase = pass.u32(32);
        m_stringRuleData = pass.u32(36);
        m_maxMatch = pass.u8(40);
        m_maxPre = pass.u8(41);
        m_maxPost = pass.u8(42);
    }

    QString problem()
    {
        for (quint32 base : {m_pageBase, m_lookupBase, m_matchClassBase, m_repClassBase,
                             m_stringListBase, m_stringRuleData}) {
            if (base > m_pass.size)
                return u"an offset lies beyond its pass"_s;
        }
        const std::optional<quint64> lookups = lookupCount();
        if (!lookups)
            return m_why;
        if (!m_pass.has(m_lookupBase, *lookups * 4))
            return u"its lookup table lies beyond its pass"_s;
        for (quint64 i = 0; i < *lookups; ++i) {
            const quint64 at = m_lookupBase + i * 4;
            const quint8 type = m_pass.u8(at);
            const bool extended = (type & LookupRuleTypeMask) == LookupExtRules;
            if (type == LookupRules || extended) {
                quint64 count = m_pass.u8(at + 1);
                if (extended)
                    count += 256 * quint64(type & LookupExtCountMask);
                const quint64 list = quint64(m_stringListBase) + 4 * quint64(m_pass.u16(at + 2));
                if (!m_pass.has(list, count * 4))
                    return u"a list of rules lies beyond its pass"_s;
                for (quint64 rule = 0; rule < count; ++rule) {
                    if (!checkRule(quint64(m_stringRuleData) + m_pass.u32(list + rule * 4)))
                        return m_why;
                }
            } else if (!m_outputUnicode && type != LookupIllegalDbcs && type != LookupUnmapped &&
                       type > 3) {
                return u"a code gives more bytes than a lookup holds"_s;
            }
        }
        return {};
    }

private:
    bool refuse(const QString& why)
    {
        m_why = why;
        return false;
    }

    // How many lookups the engine can reach from its page maps.
    std::optional<quint64> lookupCount()
    {
        if (!m_inputUnicode) {
            if (m_pageBase == 0)
                return 256;
            // A lead byte's page, and its trailing byte within the page.
            if (!m_pass.has(m_pageBase, 256)) {
                m_why = u"its page table lies beyond its pass"_s;
                return std::nullopt;
            }
            quint64 pages = 0;
            for (int byte = 0; byte < 256; ++byte)
                pages = std::max<quint64>(pages, m_pass.u8(m_pageBase + byte));
            return 256 * (pages + 1);
        }
        if (m_lookupBase == m_pageBase)
            return 1;
        quint64 pageMaps = m_pageBase;
        quint64 pageMapCount = 1;
        if (m_supplementary) {
            if (!m_pass.has(m_pageBase, 20)) {
                m_why = u"its plane table lies beyond its pass"_s;
                return std::nullopt;
            }
            pageMapCount = m_pass.u8(m_pageBase + 17);
            for (int plane = 0; plane < 17; ++plane) {
                const quint8 map = m_pass.u8(m_pageBase + plane);
                if (map != 0xff && map >= pageMapCount) {
                    m_why = u"a plane names a page map it does not have"_s;
                    return std::nullopt;
                }
            }
            pageMaps += 20;
        }
        if (!m_pass.has(pageMaps, 256 * pageMapCount)) {
            m_why = u"its page maps lie beyond its pass"_s;
            return std::nullopt;
        }
        quint64 charMaps = 0;
        for (quint64 i = 0; i < 256 * pageMapCount; ++i) {
            const quint8 map = m_pass.u8(pageMaps + i);
            if (map != 0xff)
                charMaps = std::max<quint64>(charMaps, quint64(map) + 1);
        }
        const quint64 charMapBase = pageMaps + 256 * pageMapCount;
        if (!m_pass.has(charMapBase, 512 * charMaps)) {
            m_why = u"its character maps lie beyond its pass"_s;
            return std::nullopt;
        }
        quint64 lookups = 1;
        for (quint64 i = 0; i < 256 * charMaps; ++i)
            lookups = std::max<quint64>(lookups, quint64(m_pass.u16(charMapBase + 2 * i)) + 1);
        return lookups;
    }

    // A class of the match side (input) or the replacement side (output).
    bool checkClass(bool match, quint32 index)
    {
        const quint32 base = match ? m_matchClassBase : m_repClassBase;
        QSet<quint32>& seen = match ? m_matchClasses : m_repClasses;
        if (seen.contains(index))
            return true;
        const bool unicode = match ? m_inputUnicode : m_outputUnicode;
        const quint64 member = unicode ? (m_supplementary ? 4 : 2) : 1;
        const quint64 slot = quint64(base) + 4 * quint64(index);
        if (!m_pass.has(slot, 4))
            return refuse(u"a rule names a class the pass does not have"_s);
        const quint64 at = quint64(base) + m_pass.u32(slot);
        if (!m_pass.has(at, 4))
            return refuse(u"a class lies beyond its pass"_s);
        if (!m_pass.has(at + 4, quint64(m_pass.u32(at)) * member))
            return refuse(u"a class's members lie beyond its pass"_s);
        seen.insert(index);
        return true;
    }

    quint8 typeAt(quint64 elements, int index) const
    {
        const quint8 flags = m_pass.u8(elements + 4 * quint64(index) + 1);
        return (flags & ElemNonLiteral) ? (flags & ElemTypeMask) : 0;
    }

    // One pass of the group that starts at `index`: the most its widest
    // alternative matches. The group runs to the element before the one its
    // dAfter points at, its end, whose dStart (like every OR's of the group)
    // points back at it; its alternatives lie between its ORs, which the
    // group's dNext links from one to the next (the last link lands on no
    // OR), as the engine follows them when an alternative fails.
    std::optional<quint64> longestGroup(quint64 elements, int index, int end, int depth)
    {
        const auto refuseGroup = [this](const QString& why) -> std::optional<quint64> {
            m_why = why;
            return std::nullopt;
        };
        const int after = index + m_pass.u8(elements + 4 * quint64(index) + 3);
        if (after <= index + 1 || after > end)
            return refuseGroup(u"a rule's group ends outside the rule"_s);
        const int close = after - 1;
        const auto pointsBack = [&](int at) {
            return at - m_pass.u8(elements + 4 * quint64(at) + 3) == index;
        };
        if (typeAt(elements, close) != ElemEGroup || !pointsBack(close))
            return refuseGroup(u"a rule's group is not closed where it says"_s);
        std::vector<int> ors;
        for (int at = index + 1; at < close;) {
            const quint8 type = typeAt(elements, at);
            if (type == ElemBGroup) {
                const int skip = m_pass.u8(elements + 4 * quint64(at) + 3);
                if (skip < 2)
                    return refuseGroup(u"a rule's group ends outside the rule"_s);
                at += skip;
                if (at > close)
                    return refuseGroup(u"a rule's groups overlap"_s);
                continue;
            }
            if (type == ElemEGroup)
                return refuseGroup(u"a rule's groups overlap"_s);
            if (type == ElemOr) {
                if (!pointsBack(at))
                    return refuseGroup(u"an alternative of a rule points at no group"_s);
                ors.push_back(at);
            }
            ++at;
        }
        int link = index;
        for (std::size_t i = 0;; ++i) {
            const int next = link + m_pass.u8(elements + 4 * quint64(link) + 2);
            if (i < ors.size()) {
                if (next != ors[i])
                    return refuseGroup(u"a rule's alternatives are not linked in order"_s);
            } else if (m_pass.has(elements + 4 * quint64(next), 4) &&
                       typeAt(elements, next) == ElemOr) {
                // The last link lands on no OR, so that the engine stops.
                // TECkit's compiler leaves it 0 or 255, which may land
                // beyond the rule and even beyond the pass, where the engine
                // reads that one element's type: TECkit's own way with
                // tables it made, which is left to it.
                return refuseGroup(u"a rule's alternatives are not linked in order"_s);
            }
            if (i == ors.size())
                break;
            link = next;
        }
        quint64 widest = 0;
        int first = index + 1;
        for (std::size_t i = 0; i <= ors.size(); ++i) {
            const int last = i < ors.size() ? ors[i] : close;
            const std::optional<quint64> inner = longest(elements, first, last, depth + 1);
            if (!inner)
                return std::nullopt;
            widest = std::max(widest, *inner);
            first = last + 1;
        }
        return widest;
    }

    // The most code units the elements [first, end) match, their groups
    // followed through their links; none where the links are wrong.
    std::optional<quint64> longest(quint64 elements, int first, int end, int depth)
    {
        if (depth > MaxGroupDepth) {
            m_why = u"a rule's groups nest too deep"_s;
            return std::nullopt;
        }
        quint64 total = 0;
        for (int index = first; index < end;) {
            const quint64 at = elements + 4 * quint64(index);
            const int repeatMax = m_pass.u8(at) & 0x0f;
            const quint8 flags = m_pass.u8(at + 1);
            const quint8 type = (flags & ElemNonLiteral) ? (flags & ElemTypeMask) : 0;
            switch (type) {
            case 0:
            case ElemAny:
                total += repeatMax;
                ++index;
                break;
            case ElemClass:
                if (!checkClass(true, m_pass.u16(at + 2)))
                    return std::nullopt;
                total += repeatMax;
                ++index;
                break;
            case ElemEos:
                ++index;
                break;
            case ElemBGroup: {
                const std::optional<quint64> group = longestGroup(elements, index, end, depth);
                if (!group)
                    return std::nullopt;
                total += *group * quint64(repeatMax);
                index += m_pass.u8(at + 3);
                break;
            }
            default:
                // An OR or a group's end outside a group, or no type at all.
                m_why = u"a rule holds an element out of place"_s;
                return std::nullopt;
            }
        }
        return total;
    }

    bool checkRule(quint64 at)
    {
        if (m_rules.contains(at))
            return true;
        if (!m_pass.has(at, 4))
            return refuse(u"a rule lies beyond its pass"_s);
        const int match = m_pass.u8(at);
        const int post = m_pass.u8(at + 1);
        const int pre = m_pass.u8(at + 2);
        const int replacement = m_pass.u8(at + 3);
        const quint64 elements = at + 4;
        if (!m_pass.has(elements, 4 * quint64(match + post + pre + replacement)))
            return refuse(u"a rule's elements lie beyond its pass"_s);
        // The match and what follows it are matched as one pattern, the
        // context before it (stored reversed) as another.
        const std::optional<quint64> ahead = longest(elements, 0, match + post, 0);
        if (!ahead)
            return false;
        if (*ahead > quint64(m_maxMatch) + m_maxPost)
            return refuse(u"a rule matches more than its pass says any rule does"_s);
        const std::optional<quint64> behind =
            longest(elements + 4 * quint64(match + post), 0, pre, 0);
        if (!behind)
            return false;
        if (*behind > m_maxPre)
            return refuse(u"a rule looks further back than its pass says any rule does"_s);
        const quint64 replacements = elements + 4 * quint64(match + post + pre);
        for (int i = 0; i < replacement; ++i) {
            const quint64 element = replacements + 4 * quint64(i);
            const quint8 type = m_pass.u8(element);
            if (type != RepClass && type != RepCopy)
                continue;
            if (m_pass.u8(element + 1) >= match)
                return refuse(u"a rule's replacement names an element it does not match"_s);
            if (type == RepClass && !checkClass(false, m_pass.u16(element + 2)))
                return false;
        }
        m_rules.insert(at);
        return true;
    }

    Bytes m_pass;
    bool m_inputUnicode = false;
    bool m_outputUnicode = false;
    bool m_supplementary = false;
    quint32 m_pageBase = 0;
    quint32 m_lookupBase = 0;
    quint32 m_matchClassBase = 0;
    quint32 m_repClassBase = 0;
    quint32 m_stringListBase = 0;
    quint32 m_stringRuleData = 0;
    quint8 m_maxMatch = 0;
    quint8 m_maxPre = 0;
    quint8 m_maxPost = 0;
    QSet<quint64> m_rules;
    QSet<quint32> m_matchClasses;
    QSet<quint32> m_repClasses;
    QString m_why;
};

QString checkUnpacked(const Bytes& file)
{
    if (!file.has(0, FileHeaderBytes) || file.u32(0) != Magic)
        return u"it does not start as a TECkit table"_s;
    if ((file.u32(4) & 0xFFFF0000u) > 0x00030000u)
        return u"it is of a later TECkit than this one"_s;
    const quint32 headerLength = file.u32(8);
    if (headerLength > file.size)
        return u"its header is longer than the file"_s;
    const quint64 names = file.u32(20);
    const quint64 forward = file.u32(24);
    const quint64 reverse = file.u32(28);
    if (FileHeaderBytes + 4 * (names + forward + reverse) > headerLength)
        return u"its header has more entries than room"_s;
    const Bytes header{file.data, headerLength};
    for (quint64 i = 0; i < names; ++i) {
        const quint32 at = file.u32(FileHeaderBytes + 4 * i);
        if (!header.has(at, 4) || !header.has(quint64(at) + 4, file.u16(quint64(at) + 2)))
            return u"a name lies beyond its header"_s;
    }
    for (quint64 i = 0; i < forward + reverse; ++i) {
        const quint32 base = file.u32(FileHeaderBytes + 4 * (names + i));
        if (!file.has(base, 4))
            return u"a pass lies beyond the file"_s;
        const quint32 type = file.u32(base);
        if (type == TypeNFC || type == TypeNFD)
            continue;
        if (type != TypeBB && type != TypeBU && type != TypeUB && type != TypeUU)
            return u"a pass is of no kind TECkit knows"_s;
        if (!file.has(base, PassHeaderBytes))
            return u"a pass lies beyond the file"_s;
        const quint32 length = file.u32(quint64(base) + 8);
        if (length < PassHeaderBytes || !file.has(base, length))
            return u"a pass lies beyond the file"_s;
        PassCheck pass(Bytes{file.data + base, length}, type);
        if (const QString why = pass.problem(); !why.isEmpty())
            return why;
    }
    return {};
}

} // namespace

std::optional<QByteArray> unpack(const QByteArray& table, QString* why)
{
    const Bytes raw{reinterpret_cast<const uchar*>(table.constData()), quint64(table.size())};
    const auto fail = [why](const QString& reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!raw.has(0, 8))
        return fail(u"it is too short for a TECkit table"_s);
    if (raw.u32(0) != MagicCompressed)
        return table;
    const quint32 length = raw.u32(4);
    if (length > MaxUnpackedBytes)
        return fail(u"it unpacks to more than %1 MiB"_s.arg(MaxUnpackedBytes >> 20));
    QByteArray unpacked(qsizetype(length), Qt::Uninitialized);
    uLongf got = length;
    const int status = ::uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &got,
                                    reinterpret_cast<const Bytef*>(table.constData()) + 8,
                                    uLong(table.size() - 8));
    if (status != Z_OK || got != length)
        return fail(u"its packed contents are damaged"_s);
    return unpacked;
}

QString problem(const QByteArray& table)
{
    QString why;
    const std::optional<QByteArray> unpacked = unpack(table, &why);
    if (!unpacked)
        return why;
    return checkUnpacked(
        Bytes{reinterpret_cast<const uchar*>(unpacked->constData()), quint64(unpacked->size())});
}

QByteArray forEngine(const QByteArray& table)
{
    return unpack(table, nullptr).value_or(table);
}

} // namespace TecTable
