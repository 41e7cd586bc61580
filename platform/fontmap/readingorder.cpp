#include "readingorder.h"

#include <memory>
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

} // namespace

QList<ReadingOrder::Step> ReadingOrder::ofLine(const QList<Unit>& line)
{
    // Clusters: a unit and the accents after it. An accent with nothing
    // before it is a cluster of its own.
    std::vector<int> starts;
    starts.reserve(std::size_t(line.size()));
    for (int i = 0; i < int(line.size()); ++i) {
        if (!line[i].accent || starts.empty())
            starts.push_back(i);
    }
    QList<Step> steps;
    if (starts.empty())
        return steps;

    std::u16string proxies;
    proxies.reserve(starts.size());
    for (const int start : starts)
        proxies.push_back(standIn(line[start].text));

    UErrorCode status = U_ZERO_ERROR;
    const Bidi bidi(ubidi_open());
    // Mode and options must be set before ubidi_setPara, which works by them. This mode takes the
    // text as displayed and gives its reading order; the option adds direction marks where the
    // result would otherwise not display as the line does.
    ubidi_setReorderingMode(bidi.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
    ubidi_setReorderingOptions(bidi.get(), UBIDI_OPTION_INSERT_MARKS);
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(proxies.data()),
                  int32_t(proxies.size()), UBIDI_RTL, nullptr, &status);
    const int32_t length = U_SUCCESS(status) ? ubidi_getResultLength(bidi.get()) : 0;
    std::vector<UChar> written(std::size_t(length) + 1);
    std::vector<int32_t> map(std::size_t(length) + 1);
    if (U_SUCCESS(status)) {
        ubidi_writeReordered(bidi.get(), written.data(), length, UBIDI_DO_MIRRORING, &status);
        ubidi_getVisualMap(bidi.get(), map.data(), &status);
    }
    if (U_FAILURE(status)) {
        // ICU fails only on memory; the line then reads as it is shown.
        for (int i = 0; i < int(line.size()); ++i)
            steps.append({i, 0, false});
        return steps;
    }

    steps.reserve(line.size() + 2);
    for (int32_t i = 0; i < length; ++i) {
        const int32_t cluster = map[std::size_t(i)];
        if (cluster == UBIDI_MAP_NOWHERE) {
            steps.append({-1, char16_t(written[std::size_t(i)]), false});
            continue;
        }
        // Cluster numbers become unit indexes again, accents following their letter. For units B,
        // A, accent, with B and A Hebrew letters, the starts are 0 and 1, ICU gives clusters 1, 0,
        // and the steps are units 1, 2, 0.
        const int start = starts[std::size_t(cluster)];
        const int end = std::size_t(cluster) + 1 < starts.size() ? starts[std::size_t(cluster) + 1]
                                                                 : int(line.size());
        steps.append({start, 0, written[std::size_t(i)] != proxies[std::size_t(cluster)]});
        for (int accent = start + 1; accent < end; ++accent)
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
        } else if (!step.mirrored) {
            text += line[step.unit].text;
        } else {
            // u_charMirror returns a character without a mirror image unchanged, so only brackets
            // and the like are swapped.
            for (const char32_t point : line[step.unit].text.toUcs4()) {
                const auto mirror = char32_t(u_charMirror(UChar32(point)));
                text += QString::fromUcs4(&mirror, 1);
            }
        }
    }
    return text;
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
    // Keeping base and combining characters together leaves accents after their letter, where
    // ofText looks for them; removing the controls drops marks such as those ofLine inserts.
    const int32_t length = ubidi_writeReordered(
        bidi.get(), written.data(), int32_t(written.size()),
        UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    // ICU calls do nothing once status holds a failure, so one test covers both.
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar*>(written.data()), length);
}
