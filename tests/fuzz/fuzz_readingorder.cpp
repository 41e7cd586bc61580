// SPDX-License-Identifier: GPL-3.0-or-later
// A right-to-left line from display order into reading order: every unit is
// read exactly once, each accent right after its letter, no control
// character but the two marks, the bidirectional algorithm in a
// right-to-left paragraph shows the line exactly as it was displayed, and
// not without any one of the marks.
#include "fuzzcheck.h"
#include "meaning/readingorder.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What a code of a legacy font may stand for: letters of both directions,
// digits of both kinds, the separators and terminators, brackets, spaces,
// characters beyond the BMP, several code points, a code the map deletes.
const char32_t* const Letters[] = {U"\u05D0", U"\u05D1",     U"\u05E9",     U"\u0627",
                                   U"\u0628", U"a",          U"b",          U"Z",
                                   U"\u03B1", U"0",          U"1",          U"9",
                                   U"\u0660", U"\u06F1",     U"+",          U"-",
                                   U"%",      U"#",          U"$",          U".",
                                   U",",      U":",          U"/",          U" ",
                                   U"\u00A0", U"(",          U")",          U"[",
                                   U"]",      U"{",          U"}",          U"<",
                                   U">",      U"\u00AB",     U"\u00BB",     U"!",
                                   U"?",      U"\"",         U"'",          U"*",
                                   U"\t",     U"\U0001D400", U"\U00010900", U"\u05D1\u05BC",
                                   U"ab",     U"",           U"\uF061",     U"\u2019",
                                   U"\u20AA"};
// Combining marks that a zero-width code may stand for.
const char32_t* const Accents[] = {U"\u05B8", U"\u05BC", U"\u0301", U"\u064E", U"\u05B8\u05BC"};

QString textOf(const char32_t* points)
{
    return QString::fromUcs4(points, -1);
}

bool isMark(char16_t u)
{
    return u == 0x200E || u == 0x200F;
}

bool isOtherControl(char16_t u)
{
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x061C ||
           u == 0x200E || u == 0x200F;
}

// Whether the forward algorithm puts every combining mark of a text in
// reading order at the level of the character it sits on: one at another
// level is drawn apart from its letter, even where the order of the
// characters shown is the same.
bool accentsKeepToTheirLetters(const QString& reading)
{
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(reading.utf16()), int32_t(reading.size()),
                  UBIDI_RTL, nullptr, &status);
    const UBiDiLevel* levels = ubidi_getLevels(bidi, &status);
    bool kept = U_SUCCESS(status) || reading.isEmpty();
    qsizetype base = -1;
    for (qsizetype i = 0; kept && i < reading.size(); ++i) {
        const int8_t type = u_charType(reading.at(i).unicode());
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK)
            kept = base < 0 || levels[i] == levels[base];
        else if (!isMark(reading.at(i).unicode()))
            base = i;
    }
    ubidi_close(bidi);
    return kept;
}

QString codePoints(const QString& text)
{
    QStringList points;
    for (const char32_t point : text.toUcs4())
        points.append(QString::number(uint(point), 16).toUpper());
    return points.join(u' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QList<ReadingOrder::Unit> line;
    QString displayed;
    bool deleted = false; // a code the map deletes shows a glyph but has no text
    while (input.remaining_bytes() > 0 && line.size() < 200) {
        // An accent needs a letter before it: a line that starts with one
        // cannot come back (Unicode puts a mark after its base). A letter's
        // accents are read after it, whatever comes of its tab.
        // A tab has no glyph for an accent to sit on.
        const bool accent = !line.isEmpty() && line.back().text != u"\t"_s &&
                            input.ConsumeIntegralInRange(0, 4) == 0;
        const QString text = accent ? textOf(input.PickValueInArray(Accents))
                                    : textOf(input.PickValueInArray(Letters));
        deleted = deleted || text.isEmpty();
        line.append({text, accent});
        displayed += text;
    }

    const QList<ReadingOrder::Step> steps = ReadingOrder::ofLine(line);
    std::vector<int> seen(std::size_t(line.size()), 0);
    int previous = -1;
    for (const ReadingOrder::Step& step : steps) {
        if (step.unit < 0) {
            check(isMark(step.mark), "a step that is no unit is a mark");
            continue;
        }
        check(step.unit < line.size(), "a step's unit is in the line");
        ++seen[std::size_t(step.unit)];
        if (line[step.unit].accent)
            check(previous == step.unit - 1, "an accent comes right after its letter");
        previous = step.unit;
    }
    for (const int times : seen)
        check(times == 1, "every unit is read exactly once");

    const QString reading = ReadingOrder::apply(line, steps);
    qsizetype marks = 0;
    for (const QChar c : reading) {
        if (isMark(c.unicode()))
            ++marks;
        else
            check(!isOtherControl(c.unicode()), "no control character but the marks");
    }
    check(marks == std::count_if(steps.begin(), steps.end(),
                                 [](const ReadingOrder::Step& s) { return s.unit < 0; }),
          "the marks are the steps' own");
    if (deleted)
        return 0;
    const QString shown = ReadingOrder::displayed(reading);
    if (shown != displayed) {
        std::fprintf(stderr, "displayed: %s\nreading:   %s\nshown:     %s\n",
                     qPrintable(codePoints(displayed)), qPrintable(codePoints(reading)),
                     qPrintable(codePoints(shown)));
    }
    check(shown == displayed, "the forward algorithm shows the line as it was displayed");
    check(accentsKeepToTheirLetters(reading), "each accent is at its letter's level");
    return 0;
}
