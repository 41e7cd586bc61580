// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/adobeglyphlist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace {

struct GlyphListEntry {
    const char* name;
    std::uint8_t count;
    std::array<char32_t, 4> points;
};

#include "glyphlists.inc"

const GlyphListEntry* find(const GlyphListEntry* begin, const GlyphListEntry* end,
                           std::string_view name)
{
    const auto before = [](const GlyphListEntry& entry, std::string_view key) {
        return std::string_view(entry.name) < key;
    };
    const GlyphListEntry* it = std::lower_bound(begin, end, name, before);
    return it != end && std::string_view(it->name) == name ? it : nullptr;
}

std::optional<unsigned> hexValue(std::string_view digits)
{
    unsigned value = 0;
    for (char digit : digits) {
        // The rules allow upper-case digits only: "uni00e9" is no name of theirs.
        if (digit >= '0' && digit <= '9')
            value = value * 16 + unsigned(digit - '0');
        else if (digit >= 'A' && digit <= 'F')
            value = value * 16 + unsigned(digit - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

bool isSurrogate(unsigned value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

std::optional<std::u32string> uniName(std::string_view digits)
{
    if (digits.empty() || digits.size() % 4 != 0)
        return std::nullopt;
    std::u32string points;
    for (std::size_t at = 0; at < digits.size(); at += 4) {
        const std::optional<unsigned> value = hexValue(digits.substr(at, 4));
        if (!value || isSurrogate(*value))
            return std::nullopt;
        points += char32_t(*value);
    }
    return points;
}

std::optional<std::u32string> uName(std::string_view digits)
{
    if (digits.size() < 4 || digits.size() > 6)
        return std::nullopt;
    const std::optional<unsigned> value = hexValue(digits);
    if (!value || isSurrogate(*value) || *value > 0x10FFFF)
        return std::nullopt;
    return std::u32string(1, char32_t(*value));
}

// The symbol font's pieces and marks that the Adobe list, made before Unicode
// had them, gives private-use characters, with the characters Unicode has
// given them since (3.2 and 4.0), as Apple's symbol table maps them. The
// sans-serif marks are the marks themselves: Apple adds a private-use
// variant tag, which is no meaning for us. Sorted by name.
constexpr GlyphListEntry SymbolPieces[] = {
    {"arrowhorizex", 1, {0x23AF}},   // HORIZONTAL LINE EXTENSION, the list's U+F8E7
    {"arrowvertex", 1, {0x23D0}},    // VERTICAL LINE EXTENSION, the list's U+F8E6
    {"braceex", 1, {0x23AA}},        // CURLY BRACKET EXTENSION, the list's U+F8F4
    {"braceleftbt", 1, {0x23A9}},    // LEFT CURLY BRACKET LOWER HOOK, the list's U+F8F3
    {"braceleftmid", 1, {0x23A8}},   // LEFT CURLY BRACKET MIDDLE PIECE, the list's U+F8F2
    {"bracelefttp", 1, {0x23A7}},    // LEFT CURLY BRACKET UPPER HOOK, the list's U+F8F1
    {"bracerightbt", 1, {0x23AD}},   // RIGHT CURLY BRACKET LOWER HOOK, the list's U+F8FE
    {"bracerightmid", 1, {0x23AC}},  // RIGHT CURLY BRACKET MIDDLE PIECE, the list's U+F8FD
    {"bracerighttp", 1, {0x23AB}},   // RIGHT CURLY BRACKET UPPER HOOK, the list's U+F8FC
    {"bracketleftbt", 1, {0x23A3}},  // LEFT SQUARE BRACKET LOWER CORNER, the list's U+F8F0
    {"bracketleftex", 1, {0x23A2}},  // LEFT SQUARE BRACKET EXTENSION, the list's U+F8EF
    {"bracketlefttp", 1, {0x23A1}},  // LEFT SQUARE BRACKET UPPER CORNER, the list's U+F8EE
    {"bracketrightbt", 1, {0x23A6}}, // RIGHT SQUARE BRACKET LOWER CORNER, the list's U+F8FB
    {"bracketrightex", 1, {0x23A5}}, // RIGHT SQUARE BRACKET EXTENSION, the list's U+F8FA
    {"bracketrighttp", 1, {0x23A4}}, // RIGHT SQUARE BRACKET UPPER CORNER, the list's U+F8F9
    {"copyrightsans", 1, {0x00A9}},  // COPYRIGHT SIGN, the list's U+F8E9
    {"copyrightserif", 1, {0x00A9}}, // COPYRIGHT SIGN, the list's U+F6D9
    {"integralex", 1, {0x23AE}},     // INTEGRAL EXTENSION, the list's U+F8F5
    {"parenleftbt", 1, {0x239D}},    // LEFT PARENTHESIS LOWER HOOK, the list's U+F8ED
    {"parenleftex", 1, {0x239C}},    // LEFT PARENTHESIS EXTENSION, the list's U+F8EC
    {"parenlefttp", 1, {0x239B}},    // LEFT PARENTHESIS UPPER HOOK, the list's U+F8EB
    {"parenrightbt", 1, {0x23A0}},   // RIGHT PARENTHESIS LOWER HOOK, the list's U+F8F8
    {"parenrightex", 1, {0x239F}},   // RIGHT PARENTHESIS EXTENSION, the list's U+F8F7
    {"parenrighttp", 1, {0x239E}},   // RIGHT PARENTHESIS UPPER HOOK, the list's U+F8F6
    {"registersans", 1, {0x00AE}},   // REGISTERED SIGN, the list's U+F8E8
    {"registerserif", 1, {0x00AE}},  // REGISTERED SIGN, the list's U+F6DA
    {"trademarksans", 1, {0x2122}},  // TRADE MARK SIGN, the list's U+F8EA
    {"trademarkserif", 1, {0x2122}}, // TRADE MARK SIGN, the list's U+F6DB
};

std::optional<std::u32string> entryPoints(const GlyphListEntry* entry)
{
    if (!entry)
        return std::nullopt;
    return std::u32string(entry->points.data(), entry->count);
}

template <std::size_t size>
const GlyphListEntry* findIn(const GlyphListEntry (&list)[size], std::string_view name)
{
    return find(std::begin(list), std::end(list), name);
}

std::optional<std::u32string> component(std::string_view name, AdobeGlyphList::Naming naming)
{
    using Naming = AdobeGlyphList::Naming;
    if (naming == Naming::ZapfDingbats) {
        if (const GlyphListEntry* entry = findIn(ZapfDingbats, name))
            return entryPoints(entry);
    }
    if (naming == Naming::TeX) {
        if (const GlyphListEntry* entry = findIn(TexGlyphs, name))
            return entryPoints(entry);
    }
    if (const GlyphListEntry* entry = findIn(SymbolPieces, name))
        return entryPoints(entry);
    if (const GlyphListEntry* entry = findIn(AdobeGlyphs, name))
        return entryPoints(entry);
    if (name.starts_with("uni"))
        return uniName(name.substr(3));
    if (name.starts_with('u'))
        return uName(name.substr(1));
    return std::nullopt;
}

// The names that read both ways. Adobe's list gave each of them two
// characters, the Greek letter and the sign drawn like it; its version 2.0,
// which we carry, kept only the sign, so a Greek font's Delta came out the
// increment, its Omega the ohm sign and its mu the micro sign, math and
// legacy signs among Greek letters. The symbol fonts' own tables give the
// letters. The names of the signs alone ("increment", "Ohm", "mu1") and of
// the letters alone ("Deltagreek", "Omegagreek", "mugreek") are not here:
// they read one way only.
struct TwoWayName {
    std::string_view name;
    char32_t sign;   // what the list gives
    char32_t letter; // what it means in a Greek font
};

constexpr TwoWayName TwoWayNames[] = {
    {"Delta", 0x2206, 0x0394},
    {"Omega", 0x2126, 0x03A9},
    {"mu", 0x00B5, 0x03BC},
};

const TwoWayName* twoWay(std::string_view name)
{
    for (const TwoWayName& entry : TwoWayNames) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

std::string_view withoutSuffix(std::string_view name)
{
    return name.substr(0, name.find('.'));
}

} // namespace

AdobeGlyphList::Naming AdobeGlyphList::namingOf(const std::vector<std::string>& names)
{
    int named = 0;
    int dingbats = 0;
    std::vector<std::string_view> texOwn;
    for (const std::string& name : names) {
        if (name.empty() || name == ".notdef" || name == "space")
            continue;
        ++named;
        if (isDingbatName(name))
            ++dingbats;
        const std::string_view base = withoutSuffix(name);
        if (findIn(TexGlyphs, base) && !findIn(AdobeGlyphs, base) &&
            std::find(texOwn.begin(), texOwn.end(), base) == texOwn.end())
            texOwn.push_back(base);
    }
    if (named > 0 && 2 * dingbats > named)
        return Naming::ZapfDingbats;
    // One or two of TeX's names turn up in other fonts (Liberation Serif's
    // "pi1", OpenSymbol's "epsilon1" and "prime"); a TeX font has dozens.
    constexpr std::size_t texFontNames = 3;
    return texOwn.size() >= texFontNames ? Naming::TeX : Naming::Adobe;
}

std::optional<std::u32string> AdobeGlyphList::toCodePoints(std::string_view name, Naming naming,
                                                           bool greekFont)
{
    name = withoutSuffix(name);
    if (name.empty())
        return std::nullopt;
    if (greekFont) {
        if (const TwoWayName* entry = twoWay(name))
            return std::u32string(1, entry->letter);
    }
    std::u32string points;
    while (true) {
        const std::size_t end = name.find('_');
        const std::optional<std::u32string> part = component(name.substr(0, end), naming);
        if (!part)
            return std::nullopt;
        points += *part;
        if (end == std::string_view::npos)
            return points;
        name.remove_prefix(end + 1);
    }
}

bool AdobeGlyphList::isMostlyGreek(const std::vector<std::string>& names, Naming naming)
{
    int letters = 0;
    int greek = 0;
    for (const std::string& name : names) {
        if (twoWay(withoutSuffix(name)))
            continue;
        const std::optional<std::u32string> points = toCodePoints(name, naming);
        if (!points || points->size() != 1 || !u_isalpha(UChar32((*points)[0])))
            continue;
        ++letters;
        UErrorCode status = U_ZERO_ERROR;
        if (uscript_getScript(UChar32((*points)[0]), &status) == USCRIPT_GREEK && U_SUCCESS(status))
            ++greek;
    }
    return letters > 0 && 2 * greek > letters;
}

bool AdobeGlyphList::isDingbatName(std::string_view name)
{
    return findIn(ZapfDingbats, name) != nullptr;
}

std::size_t AdobeGlyphList::adobeNameCount()
{
    return std::size(AdobeGlyphs);
}

std::size_t AdobeGlyphList::dingbatNameCount()
{
    return std::size(ZapfDingbats);
}

std::size_t AdobeGlyphList::texNameCount()
{
    return std::size(TexGlyphs);
}

bool AdobeGlyphList::isPrivateUse(char32_t point)
{
    return (point >= 0xE000 && point <= 0xF8FF) || (point >= 0xF0000 && point <= 0xFFFFD) ||
           (point >= 0x100000 && point <= 0x10FFFD);
}
