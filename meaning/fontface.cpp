// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/fontface.h"

#include "platform/core/regularfile.h"

#include <QFile>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The languages by which Qt's fontconfig database files a font under a
// writing system; a font of a family that has none of them is a Symbol font
// to Qt, and Qt reaches it by the plain codes.
constexpr const char* QtLanguages[] = {
    "en", "el", "ru",    "hy",    "he", "ar", "syr", "div", "hi",  "bn",  "pa",
    "gu", "or", "ta",    "te",    "kn", "ml", "si",  "th",  "lo",  "bo",  "my",
    "ka", "km", "zh-cn", "zh-tw", "ja", "ko", "vi",  "sga", "non", "man",
};

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The pattern's name for the family, one of its FC_FAMILY values, or
// nothing when it is another family.
std::optional<QString> familyIn(FcPattern* pattern, const QByteArray& family)
{
    FcChar8* value = nullptr;
    const QString wanted = QString::fromUtf8(family);
    std::optional<QString> found;
    for (int k = 0; FcPatternGetString(pattern, FC_FAMILY, k, &value) == FcResultMatch; ++k) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(value));
        if (name == wanted)
            return name;
        if (!found && name.compare(wanted, Qt::CaseInsensitive) == 0)
            found = name;
    }
    return found;
}

bool hasFamily(FcPattern* pattern, const QByteArray& family)
{
    return familyIn(pattern, family).has_value();
}

// The font fontconfig matches for the family, as the program's drawing gets
// it.
Pattern matchFamily(const QByteArray& name)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult outcome = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &outcome));
}

bool knowsNoQtLanguage(FcPattern* pattern)
{
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch)
        return true;
    for (const char* lang : QtLanguages) {
        if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) != FcLangDifferentLang)
            return false;
    }
    return true;
}

bool familyIsSymbol(const QByteArray& family)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects));
    FcObjectSetDestroy(objects);
    if (!fonts)
        return false;
    for (int i = 0; i < fonts->nfont; ++i) {
        if (knowsNoQtLanguage(fonts->fonts[i]))
            return true;
    }
    return false;
}

bool selectCharmap(FT_Face face, FT_Encoding encoding)
{
    return FT_Select_Charmap(face, encoding) == 0;
}

bool reachesPrivateUse(FT_Face face)
{
    for (unsigned code = CodePage::FirstPrintable; code <= 0xFF; ++code) {
        if (FT_Get_Char_Index(face, CodePage::PrivateUseBase + code))
            return true;
    }
    return false;
}

void readGlyph(FT_Face face, FontFace::Glyph& glyph)
{
    if (FT_HAS_GLYPH_NAMES(face)) {
        char name[128] = {};
        if (FT_Get_Glyph_Name(face, glyph.index, name, sizeof name) == 0)
            glyph.name = QByteArray(name);
    }
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return;
    const FT_GlyphSlot slot = face->glyph;
    glyph.zeroWidth = slot->metrics.horiAdvance == 0;
    // Unscaled, a scalable font's advance is in its own units; a bitmap
    // font's is in 1/64 pixel of its strike.
    const double em = FT_IS_SCALABLE(face) ? double(face->units_per_EM)
                      : face->size         ? 64.0 * face->size->metrics.y_ppem
                                           : 0.0;
    if (em > 0)
        glyph.advance = int(std::lround(double(slot->metrics.horiAdvance) * 1000.0 / em));
    glyph.blank = slot->format == FT_GLYPH_FORMAT_OUTLINE ? slot->outline.n_points == 0
                                                          : slot->bitmap.rows == 0;
}

} // namespace

QString FontFace::installedFamily(const QString& family)
{
    const QByteArray name = family.toUtf8();
    if (name.isEmpty() || !FcInit())
        return {};
    const Pattern match = matchFamily(name);
    if (!match)
        return {};
    return familyIn(match.get(), name).value_or(QString());
}

FontFace FontFace::open(const QString& family)
{
    FontFace result;
    const QByteArray name = family.toUtf8();
    if (name.isEmpty() || !FcInit())
        return result;

    const Pattern match = matchFamily(name);
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || !hasFamily(match.get(), name) ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return result;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    result.m_file = QFile::decodeName(reinterpret_cast<const char*>(file));

    // FreeType would open the file itself, and hang on a named pipe put in
    // its place since fontconfig's scan; it reads our mapping of it instead.
    QFile fontFile(result.m_file);
    if (RegularFile::open(fontFile) != RegularFile::Status::Opened || fontFile.size() <= 0)
        return result;
    const uchar* bytes = fontFile.map(0, fontFile.size());
    if (!bytes)
        return result;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return result;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes, FT_Long(fontFile.size()), index, &face) != 0) {
        FT_Done_FreeType(library);
        return result;
    }
    result.m_found = true;

    const QByteArray format(FT_Get_Font_Format(face));
    const bool type1 = format == "Type 1" || format == "CID Type 1";
    if (selectCharmap(face, FT_ENCODING_MS_SYMBOL)) {
        result.m_symbolMap = true;
        result.m_page = reachesPrivateUse(face) ? CodePage::Kind::SymbolPrivateUse
                                                : CodePage::Kind::SymbolCodes;
    } else if (type1 && selectCharmap(face, FT_ENCODING_ADOBE_CUSTOM)) {
        result.m_page = CodePage::Kind::SymbolCodes;
    } else {
        selectCharmap(face, FT_ENCODING_UNICODE);
        result.m_page = familyIsSymbol(name) ? CodePage::Kind::SymbolCodes : CodePage::Kind::Ansi;
    }

    const CodePage page(result.m_page);
    for (int code = 0; code < 256; ++code) {
        Glyph& glyph = result.m_glyphs[code];
        glyph.index = FT_Get_Char_Index(face, page.toChar(uchar(code)).unicode());
        if (glyph.index)
            readGlyph(face, glyph);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}

FontFace FontFace::fromGlyphs(const std::array<Glyph, 256>& glyphs)
{
    FontFace face;
    face.m_found = true;
    face.m_glyphs = glyphs;
    return face;
}
