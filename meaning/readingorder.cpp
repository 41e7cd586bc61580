// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/readingorder.h"

#include <memory>
#include <string>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <vector>

namespace {

struct BidiDeleter {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};
using Bidi = std::unique_ptr<UBiDi, BidiDeleter>;

const UChar* utf16(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

char32_t firstPoint(const QString& text)
{
    return text.isEmpty() ? 0
           : text.at(0).isHighSurrogate() && text.size() > 1
               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
               : text.at(0).unicode();
}

// ICU orders one UTF-16 unit per cluster: the cluster's own first character
// where that is a single unit, so brackets pair and mirror as themselves;
// otherwise a stand-in of the same direction class.
char16_t standIn(const QString& text)
{
    const char32_t point = firstPoint(text);
    if (point == 0)
        return u'\uFFFC'; // a code the map deletes: a neutral
    if (point < 0x10000 && !QChar::isSurrogate(point))
        return char16_t(point);
    switch (u_charDirection(UChar32(point))) {
    case U_RIGHT_TO_LEFT:
        return u'\u05D0';
    case U_RIGHT_TO_LEFT_ARABIC:
        return u'\u0627';
    case U_EUROPEAN_NUMBER:
        return u'0';
    case U_ARABIC_NUMBER:
        return u'\u0660';
    case U_DIR_NON_SPACING_MARK:
        return u'\u0300';
    case U_LEFT_TO_RIGHT:
        return u'a';
    default:
        return u'\uFFFC';
    }
}

bool isCombining(char32_t point)
{
    const int8_t type = u_charType(UChar32(point));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

constexpr char16_t Lrm = 0x200E;
constexpr char16_t Rlm = 0x200F;

// A line as ICU sees it: one stand-in per unit, an accent as a combining
// mark whatever its text (so it takes its letter's direction, as the glyph
// does), and for each unit the letter it belongs to. A letter's accents are
// the units after it up to its end.
struct Analysed {
    std::u16string proxies;
    std::vector<int> base;      // the unit itself for a letter
    std::vector<int> end;       // of a letter: one past its last accent
    std::vector<QString> texts; // of each unit
};

Analysed analysed(const QList<ReadingOrder::Unit>& line)
{
    Analysed a;
    const auto size = std::size_t(line.size());
    a.proxies.reserve(size);
    a.base.resize(size);
    a.end.resize(size);
    int letter = -1;
    for (std::size_t i = 0; i < size; ++i) {
        const ReadingOrder::Unit& unit = line[qsizetype(i)];
        if (unit.accent && letter >= 0) {
            const char16_t own = standIn(unit.text);
            a.proxies.push_back(u_charDirection(own) == U_DIR_NON_SPACING_MARK ? own : u'\u0300');
            a.base[i] = letter;
            a.end[std::size_t(letter)] = int(i) + 1;
            continue;
        }
        // An accent with no letter before it stands alone.
        letter = int(i);
        a.proxies.push_back(standIn(unit.text));
        a.base[i] = letter;
        a.end[i] = letter + 1;
    }
    a.texts.reserve(size);
    for (const ReadingOrder::Unit& unit : line)
        a.texts.push_back(unit.text);
    return a;
}

bool isLetter(const Analysed& a, int unit)
{
    return a.base[std::size_t(unit)] == unit;
}

QString mirroredText(const QString& text)
{
    QString mirrored;
    for (const char32_t point : text.toUcs4()) {
        const auto mirror = char32_t(u_charMirror(UChar32(point)));
        mirrored += QString::fromUcs4(&mirror, 1);
    }
    return mirrored;
}

// Whether a letter shown in another's place (mirrored or not) looks as that
// one: the same text there and the same accents. Two alike letters, or a
// pair of brackets read the other way round, may change places unseen.
bool looksAs(const Analysed& a, std::size_t letter, bool mirrored, std::size_t place)
{
    if (letter == place)
        return true;
    const auto accents = std::size_t(a.end[letter]) - letter;
    if (accents != std::size_t(a.end[place]) - place)
        return false;
    for (std::size_t i = 1; i < accents; ++i) {
        if (a.texts[letter + i] != a.texts[place + i])
            return false;
    }
    return (mirrored ? mirroredText(a.texts[letter]) : a.texts[letter]) == a.texts[place];
}

// A step of the order: a letter (its accents follow it) or a mark.
struct LetterStep {
    int letter = -1;    // -1 for a mark
    char16_t shown = 0; // the mark, or the letter's stand-in as read (mirrored or not)
};

// Letters and marks in an order given unit by unit; accents go with their
// letters.
std::vector<LetterStep> lettersOf(const Analysed& a, const std::vector<int32_t>& map,
                                  const std::u16string& written)
{
    std::vector<LetterStep> order;
    order.reserve(map.size());
    for (std::size_t i = 0; i < map.size(); ++i) {
        const int32_t unit = map[i];
        if (unit >= 0 && isLetter(a, unit))
            order.push_back({unit, written[i]});
    }
    return order;
}

// The stand-ins in the steps' order, each accent after its letter; and for
// each of them the letter it is (-1 for a mark or an accent).
std::u16string readingOf(const Analysed& a, const std::vector<LetterStep>& steps,
                         std::vector<int>& letterAt)
{
    std::u16string reading;
    reading.reserve(steps.size() + 8);
    for (const LetterStep& step : steps) {
        reading.push_back(step.shown);
        letterAt.push_back(step.letter);
        if (step.letter < 0)
            continue;
        for (int accent = step.letter + 1; accent < a.end[std::size_t(step.letter)]; ++accent) {
            reading.push_back(a.proxies[std::size_t(accent)]);
            letterAt.push_back(-1);
        }
    }
    return reading;
}

// Whether the forward algorithm, in a right-to-left paragraph, shows the
// steps as the line was displayed: each letter back in its place, or one
// that looks the same there, mirrored as it was. Texts, not only stand-ins,
// since two letters of other texts may have the same one. Accents take
// their letter's direction, so they stay by it.
bool showsAsDisplayed(const Analysed& a, const std::vector<LetterStep>& steps)
{
    std::vector<int> letterAt;
    const std::u16string reading = readingOf(a, steps, letterAt);
    const auto length = int32_t(reading.size());
    UErrorCode status = U_ZERO_ERROR;
    const Bidi bidi(ubidi_open());
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(reading.data()), length, UBIDI_RTL,
                  nullptr, &status);
    std::u16string shown(reading.size() + 1, u'\0');
    std::vector<int32_t> map(reading.size() + 1);
    ubidi_writeReordered(bidi.get(), reinterpret_cast<UChar*>(shown.data()), length + 1,
                         UBIDI_DO_MIRRORING, &status);
    ubidi_getVisualMap(bidi.get(), map.data(), &status);
    const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
    if (U_FAILURE(status))
        return false;
    // An accent at another level than its letter would be drawn apart from
    // it (after a bracket, the algorithm may do that).
    for (std::size_t i = 1; i < letterAt.size(); ++i) {
        if (letterAt[i] < 0 && reading[i] != Lrm && reading[i] != Rlm) {
            std::size_t letter = i - 1;
            while (letterAt[letter] < 0)
                --letter;
            if (levels[i] != levels[letter])
                return false;
        }
    }
    std::size_t place = 0; // the next letter expected, by its unit
    for (int32_t i = 0; i < length; ++i) {
        const int letter = letterAt[std::size_t(map[std::size_t(i)])];
        if (letter < 0)
            continue;
        while (place < a.base.size() && !isLetter(a, int(place)))
            ++place;
        const char16_t seen = shown[std::size_t(i)];
        if (seen != a.proxies[place] ||
            !looksAs(a, std::size_t(letter), seen != a.proxies[std::size_t(letter)], place))
            return false;
        ++place;
    }
    while (place < a.base.size() && !isLetter(a, int(place)))
        ++place;
    return place == a.base.size();
}

// The order with a mark on both sides of every letter, the mark of its
// level: a strong character of that direction on each side resolves every
// neutral and weak character to that level, and keeps an Arabic letter from
// turning the digits after it into Arabic numbers. An order of levels 1 and
// 2, read back by the same levels, is the display order again.
std::vector<LetterStep> marked(const std::vector<LetterStep>& order, const UBiDiLevel* levels)
{
    std::vector<LetterStep> steps;
    steps.reserve(order.size() * 3);
    for (const LetterStep& step : order) {
        if (step.letter < 0)
            continue;
        const char16_t mark = levels[step.letter] & 1 ? Rlm : Lrm;
        if (steps.empty() || steps.back().shown != mark)
            steps.push_back({-1, mark});
        steps.push_back(step);
        steps.push_back({-1, mark});
    }
    return steps;
}

// Drops every mark the order can do without, one at a time; a long line
// keeps them all rather than being checked once per mark. A mark kept while
// a later one was still there may be needed no more once that one has gone
// (a mark before a number and one inside it), so the marks are tried again
// until none goes, within a bound on the checks for each line.
void dropUnneededMarks(const Analysed& a, std::vector<LetterStep>& steps)
{
    constexpr std::size_t MaxChecked = 1000;
    if (steps.size() > MaxChecked)
        return;
    std::size_t checks = 0;
    for (bool dropped = true; dropped && checks < 4 * MaxChecked;) {
        dropped = false;
        for (std::size_t i = 0; i < steps.size() && checks < 4 * MaxChecked;) {
            if (steps[i].letter >= 0) {
                ++i;
                continue;
            }
            const LetterStep mark = steps[i];
            steps.erase(steps.begin() + std::ptrdiff_t(i));
            ++checks;
            if (showsAsDisplayed(a, steps)) {
                dropped = true;
                continue;
            }
            steps.insert(steps.begin() + std::ptrdiff_t(i), mark);
            ++i;
        }
    }
}

// Each letter at the level it takes alone in a right-to-left paragraph:
// Latin letters and digits at 2, everything else at 1.
std::vector<UBiDiLevel> plainLevels(const Analysed& a)
{
    std::vector<UBiDiLevel> levels(a.proxies.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const UCharDirection direction = u_charDirection(a.proxies[std::size_t(a.base[i])]);
        levels[i] = direction == U_LEFT_TO_RIGHT || direction == U_EUROPEAN_NUMBER ||
                            direction == U_ARABIC_NUMBER
                        ? 2
                        : 1;
    }
    return levels;
}

} // namespace

QList<ReadingOrder::Step> ReadingOrder::ofLine(const QList<Unit>& line)
{
    QList<Step> steps;
    if (line.isEmpty())
        return steps;
    const Analysed a = analysed(line);

    // The line's own levels, as though it were in reading order, give the
    // first guess (what ICU calls inverse like direct): reordered by them,
    // it is in reading order wherever the forward algorithm finds the same
    // levels there.
    UErrorCode status = U_ZERO_ERROR;
    const Bidi bidi(ubidi_open());
    const auto length = int32_t(a.proxies.size());
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(a.proxies.data()), length, UBIDI_RTL,
                  nullptr, &status);
    std::u16string written(std::size_t(length) + 1, u'\0');
    std::vector<int32_t> map(static_cast<std::size_t>(length));
    const UBiDiLevel* levels = nullptr;
    if (U_SUCCESS(status)) {
        ubidi_writeReordered(bidi.get(), reinterpret_cast<UChar*>(written.data()), length + 1,
                             UBIDI_DO_MIRRORING, &status);
        ubidi_getVisualMap(bidi.get(), map.data(), &status);
        levels = ubidi_getLevels(bidi.get(), &status);
    }
    if (U_FAILURE(status)) {
        // ICU fails only on memory; the line then reads as it is shown.
        for (int i = 0; i < int(line.size()); ++i)
            steps.append({i, 0, false});
        return steps;
    }
    std::vector<LetterStep> order = lettersOf(a, map, written);

    // Where the forward algorithm finds other levels (a number after Latin
    // text, digits after an Arabic letter, neutrals between directions),
    // every letter gets the marks of its level, and those the order can do
    // without are dropped. Brackets that pair in that order but sat at two
    // levels get one direction from the algorithm whatever the marks say;
    // then every letter is read at the level it takes alone, which always
    // comes back.
    if (!showsAsDisplayed(a, order)) {
        std::vector<LetterStep> withMarks = marked(order, levels);
        if (!showsAsDisplayed(a, withMarks)) {
            const std::vector<UBiDiLevel> plain = plainLevels(a);
            ubidi_reorderVisual(plain.data(), length, map.data());
            for (std::size_t i = 0; i < map.size(); ++i) {
                const char16_t proxy = a.proxies[std::size_t(map[i])];
                written[i] = plain[std::size_t(map[i])] & 1 ? char16_t(u_charMirror(proxy)) : proxy;
            }
            withMarks = marked(lettersOf(a, map, written), plain.data());
        }
        order = std::move(withMarks);
        dropUnneededMarks(a, order);
    }

    steps.reserve(line.size() + 2);
    for (const LetterStep& step : order) {
        if (step.letter < 0) {
            steps.append({-1, step.shown, false});
            continue;
        }
        steps.append({step.letter, 0, step.shown != a.proxies[std::size_t(step.letter)]});
        for (int accent = step.letter + 1; accent < a.end[std::size_t(step.letter)]; ++accent)
            steps.append({accent, 0, false});
    }
    return steps;
}

QString ReadingOrder::apply(const QList<Unit>& line, const QList<Step>& steps)
{
    QString text;
    text.reserve(line.size() + 2);
    for (const Step& step : steps) {
        if (step.unit < 0) {
            text += QChar(step.mark);
        } else {
            text += step.mirrored ? mirroredText(line[step.unit].text) : line[step.unit].text;
        }
    }
    return text;
}

bool ReadingOrder::readsRightToLeftAlone(const QString& text)
{
    switch (u_charDirection(standIn(text))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_WHITE_SPACE_NEUTRAL:
    case U_OTHER_NEUTRAL:
    case U_EUROPEAN_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_TERMINATOR:
    case U_COMMON_NUMBER_SEPARATOR:
    case U_DIR_NON_SPACING_MARK:
    case U_SEGMENT_SEPARATOR:
    case U_BOUNDARY_NEUTRAL:
        return true;
    default: // left to right, digits, paragraph separators, embeddings, isolates
        return false;
    }
}

QString ReadingOrder::ofText(const QString& displayed)
{
    QList<Unit> units;
    for (const char32_t point : displayed.toUcs4())
        units.append({QString::fromUcs4(&point, 1), isCombining(point)});
    return apply(units, ofLine(units));
}

QString ReadingOrder::displayed(const QString& reading)
{
    if (reading.isEmpty())
        return reading;
    UErrorCode status = U_ZERO_ERROR;
    const Bidi bidi(ubidi_open());
    ubidi_setPara(bidi.get(), utf16(reading), int32_t(reading.size()), UBIDI_RTL, nullptr, &status);
    std::vector<UChar> written(std::size_t(reading.size()) + 1);
    const int32_t length = ubidi_writeReordered(
        bidi.get(), written.data(), int32_t(written.size()),
        UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar*>(written.data()), length);
}
