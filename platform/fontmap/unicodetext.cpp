#include "unicodetext.h"

#include "readingorder.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

// Where a conversion writes: the text so far, and the codes counted.
struct UnicodeText::Sink {
    std::u16string text;
    Result& result;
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
}

QString UnicodeText::unitText(uchar code, bool presumedOk) const
{
    return m_kinds[code] == Kind::Presumed && !presumedOk ? m_privateUse[code] : m_texts[code];
}

void UnicodeText::appendCode(uchar code, bool mirrored, Options options, Sink& sink) const
{
    if (m_counted[options.presumedOk][code]) {
        ++sink.result.unmeant[code];
        sink.result.presumed[code] = m_kinds[code] == Kind::Presumed;
    }
    const std::u16string& text = m_out[options.presumedOk][code];
    if (!mirrored) {
        sink.text += text;
        return;
    }
    for (const char32_t point : QStringView(text).toUcs4()) {
        const auto mirror = char32_t(u_charMirror(UChar32(point)));
        appendUcs4(sink.text, &mirror, 1);
    }
}

// A run of codes of one map through its converter, or code by code where
// TECkit refuses it.
void UnicodeText::appendRun(const UserMap& converter, const QByteArray& run, Options options,
                            Sink& sink) const
{
    if (const std::optional<std::u32string> text = converter.convert(run)) {
        appendUcs4(sink.text, text->data(), text->size());
        return;
    }
    for (const char code : run)
        appendCode(uchar(code), false, options, sink);
}

// Runs of codes of one TECkit map go through it together, so its contextual
// rules see their neighbours; the end of a run is the end of its text.
void UnicodeText::appendItems(const std::vector<Item>& items, Options options, Sink& sink) const
{
    const auto converterOf = [this](const Item& item) -> const UserMap* {
        return item.code < 0 || item.mirrored ? nullptr : m_converters[uchar(item.code)];
    };
    std::size_t i = 0;
    QByteArray run;
    while (i < items.size()) {
        const Item& item = items[i];
        const UserMap* converter = converterOf(item);
        if (!converter) {
            if (item.code < 0)
                sink.text += item.mark;
            else
                appendCode(uchar(item.code), item.mirrored, options, sink);
            ++i;
            continue;
        }
        run.clear();
        while (i < items.size() && converterOf(items[i]) == converter)
            run.append(char(items[i++].code));
        appendRun(*converter, run, options, sink);
    }
}

void UnicodeText::appendLine(const uchar* codes, qsizetype length, Options options,
                             Sink& sink) const
{
    if (!options.rightToLeft) {
        for (qsizetype i = 0; i < length;) {
            const UserMap* converter = m_converters[codes[i]];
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
                options, sink);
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
    Sink sink{{}, result};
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
    result.text = normalized(sink.text);
    return result;
}
