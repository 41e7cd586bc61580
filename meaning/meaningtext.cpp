// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/meaningtext.h"

#include "meaning/accents.h"
#include "meaning/codetext.h"
#include "meaning/unicodenames.h"
#include "meaning/unicodetext.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString codeLine(uchar code)
{
    return u"%1 (%2)"_s.arg(code).arg(CodeText::hex(code));
}

QStringList meaningLines(const QString& text)
{
    if (text.isEmpty())
        return {u"no text"_s};
    return QStringList{Accents::shown(text)} + UnicodeNames::describe(text);
}

QStringList descriptionLines(const FontMap& map, uchar code)
{
    const FontMap::Meaning& meaning = map.meaning(code);
    QStringList lines;
    if (meaning.source != FontMap::Source::Unknown)
        lines += meaningLines(meaning.text);
    lines += MeaningText::sourceText(map, code);
    for (const MapProbe::OtherForm& form : meaning.otherForms) {
        lines += form.where + u": "_s +
                 (form.text.isEmpty() ? u"no text"_s : Accents::shown(form.text)) + u"  "_s +
                 UnicodeNames::describe(form.text).join(u", "_s);
    }
    const FontFace::Glyph& glyph = map.glyph(code);
    if (glyph.index && glyph.blank)
        lines += u"the glyph is blank"_s;
    else if (glyph.index && glyph.zeroWidth)
        lines += u"the glyph has no width of its own"_s;
    if (!map.mapError().isEmpty())
        lines += u"your map %1 cannot be used: %2"_s.arg(map.mapFile(), map.mapError());
    if (map.encodingInForce().reason == EncodingInForce::Reason::Ambiguous)
        lines += map.encodingInForce().reasonText();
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
    case FontMap::Source::Encoding:
        return u"from the encoding "_s + meaning.detail;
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

// Only codes counted without a meaning went out as their private-use
// character; a map that gives another code that very character is said the
// same way, and could not be read aloud either.
QString MeaningText::phraseMeaning(const std::shared_ptr<const FontMap>& map,
                                   const QByteArray& phrase, bool rightToLeft)
{
    const UnicodeText unicode(map);
    const UnicodeText::Result result =
        unicode.convert(phrase, {.rightToLeft = rightToLeft, .presumedOk = true});
    QString meaning = result.text;
    QSet<char16_t> unmeant;
    for (const uchar code : result.codesWithoutMeaning()) {
        for (const QChar c : unicode.unitText(code, true))
            unmeant.insert(c.unicode());
    }
    if (unmeant.isEmpty())
        return meaning;
    for (QChar& c : meaning) {
        if (unmeant.contains(c.unicode()))
            c = QChar::ReplacementCharacter;
    }
    return meaning;
}
