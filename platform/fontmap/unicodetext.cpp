#include "unicodetext.h"

#include "readingorder.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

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

QString normalized(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return text;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    if (unorm2_quickCheck(nfc, source, length, &status) == UNORM_YES && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    QString result(text.size() + 16, Qt::Uninitialized);
    int32_t written = unorm2_normalize(nfc, source, length, reinterpret_cast<UChar*>(result.data()),
                                       int32_t(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        result.resize(written);
        written = unorm2_normalize(nfc, source, length, reinterpret_cast<UChar*>(result.data()),
                                   int32_t(result.size()), &status);
    }
    if (U_FAILURE(status))
        return text;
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
            m_kinds[code] = m_map->editsConverter() ? Kind::Edits : Kind::Meaning;
            break;
        case FontMap::Source::UserMap:
            m_kinds[code] = m_map->mapConverter() ? Kind::UserMap : Kind::Meaning;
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
}

QString UnicodeText::unitText(uchar code, bool presumedOk) const
{
    return m_kinds[code] == Kind::Presumed && !presumedOk ? m_privateUse[code] : m_texts[code];
}

void UnicodeText::appendCode(uchar code, bool mirrored, Options options, Result& result) const
{
    const Kind kind = m_kinds[code];
    if (kind == Kind::Unknown || (kind == Kind::Presumed && !options.presumedOk)) {
        ++result.unmeant[code];
        result.presumed[code] = kind == Kind::Presumed;
        result.text += m_privateUse[code];
        return;
    }
    if (!mirrored) {
        result.text += m_texts[code];
        return;
    }
    for (const char32_t point : m_texts[code].toUcs4()) {
        const auto mirror = char32_t(u_charMirror(UChar32(point)));
        result.text += QString::fromUcs4(&mirror, 1);
    }
}

// Runs of codes of one TECkit map go through it together, so its contextual
// rules see their neighbours; the end of a run is the end of its text.
void UnicodeText::appendItems(const std::vector<Item>& items, Options options, Result& result) const
{
    const auto converterOf = [this](const Item& item) -> const UserMap* {
        if (item.code < 0 || item.mirrored)
            return nullptr;
        switch (m_kinds[uchar(item.code)]) {
        case Kind::Edits:
            return m_map->editsConverter().get();
        case Kind::UserMap:
            return m_map->mapConverter().get();
        default:
            return nullptr;
        }
    };
    std::size_t i = 0;
    QByteArray run;
    while (i < items.size()) {
        const Item& item = items[i];
        const UserMap* converter = converterOf(item);
        if (!converter) {
            if (item.code < 0)
                result.text += QChar(item.mark);
            else
                appendCode(uchar(item.code), item.mirrored, options, result);
            ++i;
            continue;
        }
        run.clear();
        std::size_t end = i;
        while (end < items.size() && converterOf(items[end]) == converter)
            run.append(char(items[end++].code));
        if (const std::optional<std::u32string> text = converter->convert(run)) {
            result.text += QString::fromUcs4(text->data(), qsizetype(text->size()));
        } else {
            for (std::size_t at = i; at < end; ++at)
                appendCode(uchar(items[at].code), false, options, result);
        }
        i = end;
    }
}

void UnicodeText::appendLine(const uchar* codes, qsizetype length, Options options,
                             Result& result) const
{
    std::vector<Item> items;
    items.reserve(std::size_t(length) + 2);
    if (!options.rightToLeft) {
        for (qsizetype i = 0; i < length; ++i)
            items.push_back({codes[i], 0, false});
        appendItems(items, options, result);
        return;
    }
    QList<ReadingOrder::Unit> units;
    units.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        const FontFace::Glyph& glyph = m_map->glyph(codes[i]);
        units.append({unitText(codes[i], options.presumedOk), glyph.index != 0 && glyph.zeroWidth});
    }
    for (const ReadingOrder::Step& step : ReadingOrder::ofLine(units)) {
        if (step.unit < 0)
            items.push_back({-1, step.mark, false});
        else
            items.push_back({codes[step.unit], 0, step.mirrored});
    }
    appendItems(items, options, result);
}

UnicodeText::Result UnicodeText::convert(const QByteArray& phrase, Options options) const
{
    Result result;
    result.text.reserve(phrase.size() + phrase.size() / 4);
    const auto* codes = reinterpret_cast<const uchar*>(phrase.constData());
    const qsizetype size = phrase.size();
    qsizetype start = 0;
    while (start <= size) {
        qsizetype end = start;
        while (end < size && codes[end] != '\n' && codes[end] != '\r')
            ++end;
        appendLine(codes + start, end - start, options, result);
        if (end == size)
            break;
        result.text += QChar(char16_t(codes[end]));
        start = end + 1;
    }
    result.text = normalized(result.text);
    return result;
}
