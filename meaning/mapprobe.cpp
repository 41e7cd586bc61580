// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/mapprobe.h"

#include "meaning/codetext.h"
#include "meaning/usermap.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace MapProbe {

namespace {

// The word separator of the "before a space" form; a map's '#' (the end of
// the text) is the end of the buffer converted.
constexpr char Space = 0x20;
// Enough context letters to find one that keeps its form around any code;
// more only cost time on maps without letters.
constexpr int ContextLetters = 4;

bool isSingleLetter(const std::optional<std::u32string>& points)
{
    if (!points || points->size() != 1)
        return false;
    const char32_t point = (*points)[0];
    return point <= 0x10FFFF && QChar::isLetter(point);
}

struct Cut {
    std::u32string middle;
    bool unique = false;
};

// full = head + middle + tail and base = head + tail, for some split of base;
// none when the neighbours' output changed with the code between them.
std::optional<Cut> cut(const std::u32string& full, const std::u32string& base)
{
    if (full.size() < base.size())
        return std::nullopt;
    const std::size_t extra = full.size() - base.size();
    std::optional<Cut> found;
    for (std::size_t head = 0; head <= base.size(); ++head) {
        if (full.compare(0, head, base, 0, head) != 0)
            break;
        if (full.compare(head + extra, std::u32string::npos, base, head) != 0)
            continue;
        if (found) {
            found->unique = false;
            return found;
        }
        found = Cut{full.substr(head, extra), true};
    }
    return found;
}

QByteArray bytesOf(std::initializer_list<uchar> codes)
{
    QByteArray bytes;
    for (uchar code : codes)
        bytes.append(char(code));
    return bytes;
}

} // namespace

Readings readAll(const UserMap& map)
{
    Readings readings;
    if (!map.isUsable())
        return readings;

    // Letters first in the order a keyboard has them, then the rest of the
    // codes that give a single letter.
    std::vector<uchar> contexts;
    for (int pass = 0; pass < 2 && int(contexts.size()) < ContextLetters; ++pass) {
        for (int code = 0; code < 256 && int(contexts.size()) < ContextLetters; ++code) {
            const bool ascii = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
            if ((pass == 0) != ascii)
                continue;
            if (isSingleLetter(map.convert(bytesOf({uchar(code)}))))
                contexts.push_back(uchar(code));
        }
    }
    const bool spaceIsMapped = map.convert(bytesOf({uchar(Space)})).has_value();

    // The code's text between prefix and suffix, with the neighbours' own
    // output cut off. Each context letter gives one code point alone, so
    // where the neighbours give one each around the code too, the cut goes
    // by position: first where the neighbours kept their form (which no
    // output of the code can fake), then where one changed it (a sigma
    // before the code). Otherwise a cut by content that fits one way only.
    const auto within = [&](uchar code, bool before, bool after,
                            bool space) -> std::optional<QString> {
        std::optional<std::u32string> byPosition;
        std::optional<Cut> byContent;
        for (uchar context : contexts) {
            QByteArray prefix = before ? bytesOf({context}) : QByteArray();
            QByteArray suffix = after ? bytesOf({context}) : QByteArray();
            if (space)
                suffix.append(Space);
            const auto full = map.convert(prefix + char(code) + suffix);
            const auto base = map.convert(prefix + suffix);
            if (!full || !base)
                continue;
            const std::size_t head = prefix.size();
            const std::size_t tail = suffix.size();
            if (base->size() == head + tail && full->size() >= head + tail) {
                const std::u32string middle = full->substr(head, full->size() - head - tail);
                if (full->compare(0, head, *base, 0, head) == 0 &&
                    full->compare(full->size() - tail, tail, *base, head, tail) == 0)
                    return CodeText::fromPoints(middle);
                if (!byPosition)
                    byPosition = middle;
                continue;
            }
            // A cut that fits more than one way says nothing of the code:
            // its text begins or ends like its neighbours' (a space whose
            // text ends like the context letter, read before a space).
            const std::optional<Cut> found = cut(*full, *base);
            if (found && found->unique && !byContent)
                byContent = found;
        }
        if (byPosition)
            return CodeText::fromPoints(*byPosition);
        if (byContent)
            return CodeText::fromPoints(byContent->middle);
        return std::nullopt;
    };

    for (int code = 0; code < 256; ++code) {
        const auto alone = map.convert(bytesOf({uchar(code)}));
        std::optional<QString> inWord = within(uchar(code), true, true, false);
        if (!inWord && !alone)
            continue;
        Reading reading;
        reading.text = inWord ? *inWord : CodeText::fromPoints(*alone);
        const std::pair<QString, std::optional<QString>> forms[] = {
            {u"at the end of a word"_s, within(uchar(code), true, false, false)},
            {u"before a space"_s,
             spaceIsMapped ? within(uchar(code), true, false, true) : std::nullopt},
            {u"at the start of a word"_s, within(uchar(code), false, true, false)},
            {u"alone"_s,
             alone ? std::optional<QString>(CodeText::fromPoints(*alone)) : std::nullopt},
        };
        for (const auto& form : forms) {
            const std::optional<QString>& text = form.second;
            if (!text || *text == reading.text)
                continue;
            auto same = std::find_if(reading.otherForms.begin(), reading.otherForms.end(),
                                     [&](const OtherForm& other) { return other.text == *text; });
            if (same != reading.otherForms.end())
                same->where += u", "_s + form.first;
            else
                reading.otherForms.append({form.first, *text});
        }
        readings[code] = std::move(reading);
    }
    return readings;
}

} // namespace MapProbe
