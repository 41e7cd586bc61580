/*
 * Puts a FontMap's answer about a code into words for tooltips and screen readers, and a stored
 * phrase into text that can be read aloud. toolTip and accessibleDescription share
 * descriptionLines, so the two differ only by the code's own line at the top. A phrase goes
 * through line by line: its codes are first put in reading order if it runs right to left, then
 * each is looked up in the map. Nothing is kept between calls.
 */
#include "meaningtext.h"

#include "codetext.h"
#include "unicodenames.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A combining mark is shown on a dotted circle, as character charts do, so
// that it does not sit on the text before it.
QString shown(const QString& text)
{
    if (!text.isEmpty() && (text.front().category() == QChar::Mark_NonSpacing ||
                            text.front().category() == QChar::Mark_Enclosing ||
                            text.front().category() == QChar::Mark_SpacingCombining))
        return QChar(0x25CC) + text;
    return text;
}

QString codeLine(uchar code)
{
    return u"%1 (%2)"_s.arg(code).arg(CodeText::hex(code));
}

QStringList meaningLines(const QString& text)
{
    if (text.isEmpty())
        return {u"no text"_s};
    return QStringList{shown(text)} + UnicodeNames::describe(text);
}

QStringList descriptionLines(const FontMap& map, uchar code)
{
    const FontMap::Meaning& meaning = map.meaning(code);
    QStringList lines;
    // An unknown code's text is left out; the line from sourceText then says that it is unknown,
    // and "no text" at the top is kept for a code known to give none.
    if (meaning.source != FontMap::Source::Unknown)
        lines += meaningLines(meaning.text);
    lines += MeaningText::sourceText(map, code);
    for (const MapProbe::OtherForm& form : meaning.otherForms) {
        lines += form.where + u": "_s + (form.text.isEmpty() ? u"no text"_s : shown(form.text)) +
                 u"  "_s + UnicodeNames::describe(form.text).join(u", "_s);
    }
    const FontFace::Glyph& glyph = map.glyph(code);
    // Index 0 is the font's missing glyph, so neither remark is made of it. A blank glyph without
    // width gets the first remark only.
    if (glyph.index && glyph.blank)
        lines += u"the glyph is blank"_s;
    else if (glyph.index && glyph.zeroWidth)
        lines += u"the glyph has no width of its own"_s;
    if (!map.mapError().isEmpty())
        lines += u"your map %1 cannot be used: %2"_s.arg(map.mapFile(), map.mapError());
    return lines;
}

} // namespace

QString MeaningText::sourceText(const FontMap& map, uchar code)
{
    const FontMap::Meaning& meaning = map.meaning(code);
    switch (meaning.source) {
    case FontMap::Source::Edits:
        return u"your own entry (%1)"_s.arg(meaning.detail);
    case FontMap::Source::UserMap:
        return u"from your map "_s + meaning.detail;
    case FontMap::Source::GlyphNames:
        return u"from the font's glyph names (%1)"_s.arg(meaning.detail);
    case FontMap::Source::PresumedLatin:
        return u"presumed from the font's Latin names"_s;
    case FontMap::Source::Unknown:
        break;
    }
    return u"unknown: "_s + meaning.detail;
}

QString MeaningText::toolTip(const FontMap& map, uchar code)
{
    return (QStringList{codeLine(code)} + descriptionLines(map, code)).join(u'\n');
}

QString MeaningText::accessibleName(const FontMap& map, uchar code)
{
    const FontMap::Meaning& meaning = map.meaning(code);
    // Unknown is tested before the empty text, so "nothing" is said only of a code whose known
    // meaning is no text.
    if (meaning.source == FontMap::Source::Unknown)
        return u"unknown code %1"_s.arg(code);
    if (meaning.text.isEmpty())
        return u"nothing"_s;
    QStringList names;
    for (char32_t point : meaning.text.toUcs4())
        names.append(UnicodeNames::name(point));
    return names.join(u", "_s);
}

QString MeaningText::accessibleDescription(const FontMap& map, uchar code)
{
    return descriptionLines(map, code).join(u'\n');
}

// Walks back from the line's end, stepping over zero-width codes to the code they belong to, and
// copies that group forwards. With z the only zero-width code, the line a b z c gives c b z a.
QByteArray MeaningText::readingOrder(const QByteArray& line,
                                     const std::function<bool(uchar)>& zeroWidth)
{
    QByteArray reading;
    reading.reserve(line.size());
    qsizetype end = line.size();
    while (end > 0) {
        qsizetype start = end - 1;
        // An accent with no letter before it (the line's first code) stands
        // alone.
        while (start > 0 && zeroWidth(uchar(line[start])))
            --start;
        reading.append(line.mid(start, end - start));
        end = start;
    }
    return reading;
}

QString MeaningText::phraseMeaning(const FontMap& map, const QByteArray& phrase, bool rightToLeft)
{
    const auto zeroWidth = [&map](uchar code) {
        const FontFace::Glyph& glyph = map.glyph(code);
        return glyph.index != 0 && glyph.zeroWidth;
    };
    QString meaning;
    meaning.reserve(phrase.size());
    const QList<QByteArray> lines = phrase.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            meaning += u'\n';
        // The codes are turned round, not their meanings, so a code that stands for several
        // characters keeps them in their order.
        for (const char c : rightToLeft ? readingOrder(lines[i], zeroWidth) : lines[i]) {
            const uchar code = uchar(c);
            const FontMap::Meaning& said = map.meaning(code);
            // Tested before the source, so a tab stays a tab even where the map calls it unknown.
            if (code < 0x20)
                meaning += QChar(char16_t(code));
            else if (said.source == FontMap::Source::Unknown)
                meaning += QChar(QChar::ReplacementCharacter);
            else
                meaning += said.text;
        }
    }
    return meaning;
}
