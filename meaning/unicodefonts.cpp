// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/unicodefonts.h"

#include "meaning/adobeglyphlist.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Text families that carry the scripts legacy fonts stand in for (Greek,
// Hebrew, Cyrillic...) and that word processors draw well; the first one
// installed that covers the map wins.
const QStringList PreferredFamilies = {
    u"DejaVu Sans"_s, u"Liberation Sans"_s, u"Liberation Serif"_s, u"Noto Sans"_s,
    u"Noto Serif"_s,  u"FreeSans"_s,        u"DejaVu Serif"_s};
const QString FallbackFamily = u"DejaVu Sans"_s;

// Controls are never drawn, so no font needs to have them (tab and line
// breaks pass through every conversion as themselves).
bool needsGlyph(char32_t c)
{
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !AdobeGlyphList::isPrivateUse(c);
}

void addText(FcCharSet* set, const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        if (needsGlyph(c))
            FcCharSetAddChar(set, FcChar32(c));
    }
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* f) const { FcFontSetDestroy(f); }
};

// The families with a scalable face whose characters include all of the set
// (fontconfig's listing compares a pattern's character set as a subset).
QStringList familiesCovering(const FcCharSet* needed)
{
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, needed);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr)));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()));
    QStringList families;
    if (!fonts)
        return families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // Only a face's first family name: the others are localised names
        // or style families ("DejaVu Sans Condensed") that need no listing.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.append(QString::fromUtf8(reinterpret_cast<const char*>(family)));
    }
    families.removeDuplicates();
    std::sort(families.begin(), families.end());
    return families;
}

bool isInstalled(const QString& family)
{
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(name.constData()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr)));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()));
    return fonts && fonts->nfont > 0;
}

// What fontconfig itself picks for sans-serif text, where the fallback
// family is not installed.
QString systemSans()
{
    std::unique_ptr<FcPattern, PatternDeleter> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch)
        return QString::fromUtf8(reinterpret_cast<const char*>(family));
    return FallbackFamily;
}

QString fallback()
{
    return isInstalled(FallbackFamily) ? FallbackFamily : systemSans();
}

} // namespace

namespace UnicodeFonts {

QString covering(const FontMap& map)
{
    if (!FcInit())
        return FallbackFamily;
    std::unique_ptr<FcCharSet, CharSetDeleter> needed(FcCharSetCreate());
    for (int code = 0; code < 256; ++code) {
        const FontMap::Meaning& meaning = map.meaning(uchar(code));
        addText(needed.get(), meaning.text);
        // A final form goes out as well as the letter's own.
        for (const MapProbe::OtherForm& form : meaning.otherForms)
            addText(needed.get(), form.text);
    }
    QStringList families = familiesCovering(needed.get());
    // The legacy font itself may claim its Latin codes; it is what the text
    // is to leave.
    families.removeAll(map.family());
    if (families.isEmpty())
        return fallback();
    for (const QString& preferred : PreferredFamilies) {
        if (families.contains(preferred))
            return preferred;
    }
    return families.constFirst();
}

} // namespace UnicodeFonts
