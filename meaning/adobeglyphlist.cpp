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

std::optional<std::u32string> component(std::string_view name, bool zapfDingbats)
{
    if (zapfDingbats) {
        if (const GlyphListEntry* entry =
                find(std::begin(ZapfDingbats), std::end(ZapfDingbats), name))
            return std::u32string(entry->points.data(), entry->count);
    }
    if (const GlyphListEntry* entry = find(std::begin(AdobeGlyphs), std::end(AdobeGlyphs), name))
        return std::u32string(entry->points.data(), entry->count);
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

std::optional<std::u32string> AdobeGlyphList::toCodePoints(std::string_view name, bool zapfDingbats,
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
        const std::optional<std::u32string> part = component(name.substr(0, end), zapfDingbats);
        if (!part)
            return std::nullopt;
        points += *part;
        if (end == std::string_view::npos)
            return points;
        name.remove_prefix(end + 1);
    }
}

bool AdobeGlyphList::isMostlyGreek(const std::vector<std::string>& names, bool zapfDingbats)
{
    int letters = 0;
    int greek = 0;
    for (const std::string& name : names) {
        if (twoWay(withoutSuffix(name)))
            continue;
        const std::optional<std::u32string> points = toCodePoints(name, zapfDingbats);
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
    return find(std::begin(ZapfDingbats), std::end(ZapfDingbats), name) != nullptr;
}

std::size_t AdobeGlyphList::adobeNameCount()
{
    return std::size(AdobeGlyphs);
}

std::size_t AdobeGlyphList::dingbatNameCount()
{
    return std::size(ZapfDingbats);
}

bool AdobeGlyphList::isPrivateUse(char32_t point)
{
    return (point >= 0xE000 && point <= 0xF8FF) || (point >= 0xF0000 && point <= 0xFFFFD) ||
           (point >= 0x100000 && point <= 0x10FFFD);
}
