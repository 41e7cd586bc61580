// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/unicodetext.h"

#include "meaning/readingorder.h"
#include "meaning/usermap.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

// A run of a map's codes whose text the map gives once every run of the
// text has been handed to it: where the text goes, and which of the map's
// requests are its own (a marked run's pieces between its marks, then the
// run whole).
struct UnicodeText::Pending {
    std::size_t at = 0;
    std::size_t batch = 0;
    std::size_t first = 0;
    QByteArray run;
    std::vector<std::pair<qsizetype, char16_t>> marks;
};

// Where a conversion writes: the text so far, the codes counted, and the
// runs each map is still to convert.
struct UnicodeText::Sink {
    struct Batch {
        const MapConverter* converter = nullptr;
        std::vector<QByteArray> runs;
        std::vector<std::optional<std::u32string>> texts;
    };

    std::u16string text;
    Result& result;
    std::vector<Pending> pending;
    std::vector<Batch> batches;

    std::size_t batchOf(const MapConverter& converter)
    {
        for (std::size_t i = 0; i < batches.size(); ++i) {
            if (batches[i].converter == &converter)
                return i;
        }
        batches.push_back({&converter, {}, {}});
        return batches.size() - 1;
    }
};

struct UnicodeText::Item {
    int code = -1; // -1: a directional mark
    char16_t mark = 0;
    bool mirrored = false;
};

namespace {

bool passesAsItself(uchar code)
{
    return code == '\t' || code == '\n' || code == '\r';
}

QString privateUse(uchar code)
{
    return QString(QChar(char16_t(0xF000 + code)));
}

// Code points into UTF-16; what is no scalar value becomes U+FFFD, as Qt's
// decoder makes it (which is slower: byte order marks, byte swapping).
void appendUcs4(std::u16string& text, const char32_t* points, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t point = points[i];
        if (point > 0x10FFFF || QChar::isSurrogate(point)) {
            text += char16_t(QChar::ReplacementCharacter);
        } else if (QChar::requiresSurrogates(point)) {
            text += QChar::highSurrogate(point);
            text += QChar::lowSurrogate(point);
        } else {
            text += char16_t(point);
        }
    }
}

std::u16string utf16Of(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

std::u16string mirroredText(const std::u16string& text)
{
    std::u16string mirrored;
    for (const char32_t point : QStringView(text).toUcs4()) {
        const auto mirror = char32_t(u_charMirror(UChar32(point)));
        appendUcs4(mirrored, &mirror, 1);
    }
    return mirrored;
}

std::size_t commonPrefix(const std::u32string& a, const std::u32string& b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

std::size_t commonSuffix(const std::u32string& a, const std::u32string& b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

// Where a run's marks are, each place once.
std::vector<qsizetype> boundsOf(const std::vector<std::pair<qsizetype, char16_t>>& marks)
{
    std::vector<qsizetype> bounds;
    for (const auto& mark : marks) {
        if (bounds.empty() || bounds.back() != mark.first)
            bounds.push_back(mark.first);
    }
    return bounds;
}

QString normalized(const std::u16string& text)
{
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto length = int32_t(text.size());
    const QString plain(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return plain;
    if (unorm2_quickCheck(nfc, source, length, &status) == UNORM_YES && U_SUCCESS(status))
        return plain;
    status = U_ZERO_ERROR;
    QString result(qsizetype(text.size()) + 16, Qt::Uninitialized);
    int32_t written = unorm2_normalize(nfc, source, length, reinterpret_cast<UChar*>(result.data()),
                                       int32_t(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        result.resize(written);
        written = unorm2_normalize(nfc, source, length, reinterpret_cast<UChar*>(result.data()),
                                   int32_t(result.size()), &status);
    }
    if (U_FAILURE(status))
        return plain;
    result.truncate(written);
    return result;
}

} // namespace

QList<uchar> UnicodeText::Result::codesWithoutMeaning() const
{
    QList<uchar> codes;
    for (int code = 0; code < 256; ++code) {
        if (unmeant[code])
            codes.append(uchar(code));
    }
    return codes;
}

bool UnicodeText::Result::hasPresumed() const
{
    for (int code = 0; code < 256; ++code) {
        if (unmeant[code] && presumed[code])
            return true;
    }
    return false;
}

quint64 UnicodeText::Result::unmeantCount() const
{
    quint64 count = 0;
    for (const quint64 times : unmeant)
        count += times;
    return count;
}

UnicodeText::UnicodeText(std::shared_ptr<const FontMap> map) : m_map(std::move(map))
{
    for (int c = 0; c < 256; ++c) {
        const auto code = uchar(c);
        const FontMap::Meaning& meaning = m_map->meaning(code);
        m_privateUse[code] = privateUse(code);
        m_texts[code] = meaning.text;
        if (passesAsItself(code)) {
            m_kinds[code] = Kind::Itself;
            m_texts[code] = QString(QChar(char16_t(code)));
            continue;
        }
        switch (meaning.source) {
        case FontMap::Source::Edits:
            m_converters[code] = m_map->editsConverter().get();
            m_kinds[code] = m_converters[code] ? Kind::Edits : Kind::Meaning;
            break;
        case FontMap::Source::UserMap:
            m_converters[code] = m_map->mapConverter().get();
            m_kinds[code] = m_converters[code] ? Kind::UserMap : Kind::Meaning;
            break;
        case FontMap::Source::Encoding:
            m_converters[code] = m_map->encodingConverter().get();
            m_kinds[code] = m_converters[code] ? Kind::Encoding : Kind::Meaning;
            break;
        case FontMap::Source::GlyphNames:
            m_kinds[code] = Kind::Meaning;
            break;
        case FontMap::Source::PresumedLatin:
            m_kinds[code] = Kind::Presumed;
            break;
        case FontMap::Source::Unknown:
            m_kinds[code] = Kind::Unknown;
            m_texts[code] = m_privateUse[code];
            break;
        }
        // A code the encoding's rules take with its neighbours goes through
        // the encoding with them; alone, it keeps its own meaning.
        const auto& inForce = m_map->encodingInForce().encoding;
        if (!m_converters[code] && inForce && inForce->inRules[code] &&
            meaning.source != FontMap::Source::Edits && meaning.source != FontMap::Source::UserMap)
            m_converters[code] = m_map->encodingConverter().get();
    }
    prepareTables();
}

void UnicodeText::prepareTables()
{
    for (int c = 0; c < 256; ++c) {
        const auto code = uchar(c);
        const FontFace::Glyph& glyph = m_map->glyph(code);
        m_accent[code] = glyph.index != 0 && glyph.zeroWidth;
        for (const bool presumedOk : {false, true}) {
            const QString text = unitText(code, presumedOk);
            m_out[presumedOk][code] = utf16Of(text);
            m_counted[presumedOk][code] =
                m_kinds[code] == Kind::Unknown || (m_kinds[code] == Kind::Presumed && !presumedOk);
            m_readsRightToLeft[presumedOk][code] = ReadingOrder::readsRightToLeftAlone(text);
            const char32_t point = text.isEmpty() ? 0 : text.toUcs4().constFirst();
            m_mirrored[presumedOk][code] =
                point < 0x10000 && char32_t(u_charMirror(UChar32(point))) != point;
        }
    }
    for (const bool presumedOk : {false, true}) {
        for (int code = 0; code < 256; ++code) {
            int& mirror = m_mirrorCode[presumedOk][code];
            mirror = -1;
            if (!m_converters[code] || !m_mirrored[presumedOk][code])
                continue;
            const std::u16string text = mirroredText(m_out[presumedOk][code]);
            for (int other = 0; other < 256 && mirror < 0; ++other) {
                if (m_converters[other] == m_converters[code] && m_out[presumedOk][other] == text)
                    mirror = other;
            }
        }
    }
}

QString UnicodeText::unitText(uchar code, bool presumedOk) const
{
    return m_kinds[code] == Kind::Presumed && !presumedOk ? m_privateUse[code] : m_texts[code];
}

void UnicodeText::appendCode(uchar code, bool mirrored, Options options, Sink& sink) const
{
    appendCodeTo(code, mirrored, options, sink.result, sink.text);
}

void UnicodeText::appendCodeTo(uchar code, bool mirrored, Options options, Result& result,
                               std::u16string& out) const
{
    if (m_counted[options.presumedOk][code]) {
        ++result.unmeant[code];
        result.presumed[code] = m_kinds[code] == Kind::Presumed;
    }
    const std::u16string& text = m_out[options.presumedOk][code];
    out += mirrored ? mirroredText(text) : text;
}

// A run of codes of one map through its converter, or code by code where
// TECkit refuses it: handed to the map with the text's other runs, and put
// in its place once the map has given them all (resolve).
void UnicodeText::appendRun(const MapConverter& converter, const QByteArray& run, Sink& sink) const
{
    const std::size_t batch = sink.batchOf(converter);
    std::vector<QByteArray>& runs = sink.batches[batch].runs;
    sink.pending.push_back({sink.text.size(), batch, runs.size(), run, {}});
    runs.push_back(run);
}

// A run with marks between its codes: the map converts it whole, as it
// converts the text without them, and each mark goes where the text of the
// codes before it ends (resolveMarkedRun). The map is given the pieces
// between the marks and the run whole with the text's other runs.
void UnicodeText::appendMarkedRun(const MapConverter& converter, const QByteArray& run,
                                  const std::vector<std::pair<qsizetype, char16_t>>& marks,
                                  Sink& sink) const
{
    const std::size_t batch = sink.batchOf(converter);
    std::vector<QByteArray>& runs = sink.batches[batch].runs;
    sink.pending.push_back({sink.text.size(), batch, runs.size(), run, marks});
    qsizetype start = 0;
    for (const qsizetype bound : boundsOf(marks)) {
        runs.push_back(run.mid(start, bound - start));
        start = bound;
    }
    runs.push_back(run.mid(start));
    runs.push_back(run);
}

void UnicodeText::resolveRun(const Pending& pending, Sink& sink, Options options,
                             std::u16string& out) const
{
    if (const std::optional<std::u32string>& text =
            sink.batches[pending.batch].texts[pending.first]) {
        appendUcs4(out, text->data(), text->size());
        return;
    }
    for (const char code : pending.run)
        appendCodeTo(uchar(code), false, options, sink.result, out);
}

// Where the codes between the marks convert alone to the same text as the
// run whole, the marks go where their texts meet; where a rule reaches
// across a mark (a kaf takes its final form only with nothing after it),
// the mark goes between what the codes before it and the codes after it
// give alone, within what those have in common with the whole. A long run
// that needs that search is converted piece by piece between its marks
// instead.
void UnicodeText::resolveMarkedRun(const Pending& pending, Sink& sink, Options options,
                                   std::u16string& out) const
{
    constexpr qsizetype MaxSearched = qsizetype(1) << 20; // codes converted to place the marks
    const Sink::Batch& batch = sink.batches[pending.batch];
    const QByteArray& run = pending.run;
    const auto& marks = pending.marks;
    const std::vector<qsizetype> bounds = boundsOf(marks);
    const auto piece = [&](std::size_t i) -> const std::optional<std::u32string>& {
        return batch.texts[pending.first + i];
    };
    const std::optional<std::u32string>& whole = batch.texts[pending.first + bounds.size() + 1];

    std::vector<std::size_t> ends; // in the whole text, for each bound
    if (whole) {
        std::u32string joined;
        for (std::size_t i = 0; i <= bounds.size(); ++i) {
            if (!piece(i)) {
                joined.clear();
                break;
            }
            joined += *piece(i);
            ends.push_back(joined.size());
        }
        if (joined != *whole) {
            ends.clear();
            if (qsizetype(bounds.size()) * run.size() <= MaxSearched) {
                std::vector<QByteArray> halves;
                for (const qsizetype bound : bounds) {
                    halves.push_back(run.left(bound));
                    halves.push_back(run.mid(bound));
                }
                QString failure;
                const auto texts = batch.converter->convertRuns(halves, &failure);
                if (!failure.isEmpty())
                    sink.result.mapFailures.append({batch.converter->fileName(), failure});
                for (std::size_t i = 0; i < bounds.size(); ++i) {
                    const auto& before = texts[2 * i];
                    const auto& after = texts[2 * i + 1];
                    if (!before || !after) {
                        ends.clear();
                        break;
                    }
                    const std::size_t shared = commonPrefix(*before, *whole);
                    const std::size_t rest = whole->size() - commonSuffix(*after, *whole);
                    std::size_t end =
                        std::clamp(before->size(), std::min(shared, rest), std::max(shared, rest));
                    if (!ends.empty())
                        end = std::max(end, ends.back());
                    ends.push_back(end);
                }
            }
        }
    }

    std::size_t mark = 0;
    const auto appendMarks = [&](qsizetype bound) {
        for (; mark < marks.size() && marks[mark].first == bound; ++mark)
            out += marks[mark].second;
    };
    if (!ends.empty()) {
        std::size_t done = 0;
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            appendUcs4(out, whole->data() + done, ends[i] - done);
            done = ends[i];
            appendMarks(bounds[i]);
        }
        appendUcs4(out, whole->data() + done, whole->size() - done);
        return;
    }
    qsizetype start = 0;
    for (std::size_t i = 0; i <= bounds.size(); ++i) {
        const qsizetype end = i < bounds.size() ? bounds[i] : run.size();
        if (piece(i)) {
            appendUcs4(out, piece(i)->data(), piece(i)->size());
        } else {
            for (qsizetype code = start; code < end; ++code)
                appendCodeTo(uchar(run.at(code)), false, options, sink.result, out);
        }
        appendMarks(end);
        start = end;
    }
}

// Each map converts all its runs of the text at once; then every run's text
// goes in its place.
void UnicodeText::resolve(Sink& sink, Options options) const
{
    if (sink.pending.empty())
        return;
    for (Sink::Batch& batch : sink.batches) {
        QString failure;
        batch.texts = batch.converter->convertRuns(batch.runs, &failure);
        batch.texts.resize(batch.runs.size());
        if (!failure.isEmpty())
            sink.result.mapFailures.append({batch.converter->fileName(), failure});
    }
    std::u16string out;
    out.reserve(sink.text.size() + sink.text.size() / 4);
    std::size_t done = 0;
    for (const Pending& pending : sink.pending) {
        out.append(sink.text, done, pending.at - done);
        done = pending.at;
        if (pending.marks.empty())
            resolveRun(pending, sink, options, out);
        else
            resolveMarkedRun(pending, sink, options, out);
    }
    out.append(sink.text, done, std::u16string::npos);
    sink.text = std::move(out);
}

// Runs of codes of one TECkit map go through it together, so its contextual
// rules see their neighbours; the end of a run is the end of its text. A
// bracket read mirrored goes through as the code of its mirror, and a run
// goes on across the marks between its codes, so that the map sees the text
// as it is read.
void UnicodeText::appendItems(const std::vector<Item>& items, Options options, Sink& sink) const
{
    const auto& mirrorCode = m_mirrorCode[options.presumedOk];
    // The code an item goes through its map as, and the map; none for a mark
    // or for a code that goes out by itself.
    const auto through = [&](const Item& item) -> std::pair<const MapConverter*, int> {
        const int code = item.code < 0   ? -1
                         : item.mirrored ? mirrorCode[uchar(item.code)]
                                         : item.code;
        if (code < 0 || !m_converters[uchar(code)])
            return {nullptr, -1};
        return {m_converters[uchar(code)], code};
    };
    std::vector<std::pair<qsizetype, char16_t>> marks;
    QByteArray run;
    for (std::size_t i = 0; i < items.size();) {
        const MapConverter* const converter = through(items[i]).first;
        if (!converter) {
            if (items[i].code < 0)
                sink.text += items[i].mark;
            else
                appendCode(uchar(items[i].code), items[i].mirrored, options, sink);
            ++i;
            continue;
        }
        run.clear();
        marks.clear();
        while (i < items.size()) {
            std::size_t next = i;
            while (next < items.size() && items[next].code < 0)
                ++next;
            if (next == items.size() || through(items[next]).first != converter)
                break;
            for (; i < next; ++i)
                marks.emplace_back(run.size(), items[i].mark);
            run.append(char(through(items[i]).second));
            ++i;
        }
        if (marks.empty())
            appendRun(*converter, run, sink);
        else
            appendMarkedRun(*converter, run, marks, sink);
    }
}

void UnicodeText::appendLine(const uchar* codes, qsizetype length, Options options,
                             Sink& sink) const
{
    if (!options.rightToLeft) {
        for (qsizetype i = 0; i < length;) {
            const MapConverter* converter = m_converters[codes[i]];
            if (!converter) {
                appendCode(codes[i++], false, options, sink);
                continue;
            }
            const qsizetype start = i;
            while (i < length && m_converters[codes[i]] == converter)
                ++i;
            appendRun(
                *converter,
                QByteArray::fromRawData(reinterpret_cast<const char*>(codes + start), i - start),
                sink);
        }
        return;
    }
    std::vector<Item> items;
    items.reserve(std::size_t(length) + 2);
    // A line of right-to-left letters, spaces and punctuation alone (most
    // lines of a right-to-left text) reads as shown, backwards: each letter
    // with the accents after it, mirrored where its character mirrors.
    const auto& alone = m_readsRightToLeft[options.presumedOk];
    const auto& mirrored = m_mirrored[options.presumedOk];
    qsizetype firstLetter = 0;
    while (firstLetter < length && m_accent[codes[firstLetter]])
        ++firstLetter;
    bool simple = true;
    for (qsizetype i = 0; i < length && simple; ++i)
        simple = (i >= firstLetter && m_accent[codes[i]]) || alone[codes[i]];
    if (simple) {
        for (qsizetype end = length; end > 0;) {
            qsizetype start = end - 1;
            while (start > firstLetter && m_accent[codes[start]])
                --start;
            items.push_back({codes[start], 0, mirrored[codes[start]]});
            for (qsizetype accent = start + 1; accent < end; ++accent)
                items.push_back({codes[accent], 0, false});
            end = start;
        }
        appendItems(items, options, sink);
        return;
    }

    QList<ReadingOrder::Unit> units;
    units.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        units.append({unitText(codes[i], options.presumedOk), m_accent[codes[i]]});
    }
    for (const ReadingOrder::Step& step : ReadingOrder::ofLine(units)) {
        if (step.unit < 0)
            items.push_back({-1, step.mark, false});
        else
            items.push_back({codes[step.unit], 0, step.mirrored});
    }
    appendItems(items, options, sink);
}

UnicodeText::Result UnicodeText::convert(const QByteArray& phrase, Options options) const
{
    Result result;
    Sink sink{{}, result, {}, {}};
    sink.text.reserve(std::size_t(phrase.size() + phrase.size() / 4));
    const auto* codes = reinterpret_cast<const uchar*>(phrase.constData());
    const qsizetype size = phrase.size();
    qsizetype start = 0;
    while (start <= size) {
        qsizetype end = start;
        while (end < size && codes[end] != '\n' && codes[end] != '\r')
            ++end;
        appendLine(codes + start, end - start, options, sink);
        if (end == size)
            break;
        sink.text += char16_t(codes[end]);
        start = end + 1;
    }
    resolve(sink, options);
    result.text = normalized(sink.text);
    return result;
}
