// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/core/codepage.h"

#include <QByteArray>
#include <QString>

#include <array>

// The font file that fontconfig gives for a family, read with FreeType: for
// each byte code, the glyph that the program draws for it and that glyph's
// name. The glyph is found by the rule of the program's code pages, so that
// what is read is what the key shows:
// - a font with a (3,0) symbol character map: its glyph for U+F000 + code
//   (or for the code itself, in the rare map that keeps the plain codes);
// - a Type 1 font with an encoding of its own: that encoding at the code;
// - a font that Qt files under the Symbol writing system (fontconfig knows
//   none of its languages, as for the URW symbol fonts): its Unicode map at
//   the code itself;
// - any other font: its Unicode map at the Windows-1252 character.
class FontFace {
public:
    struct Glyph {
        unsigned index = 0; // 0: the font has no glyph for the code
        QByteArray name;    // empty when the font keeps no names
        bool blank = false; // nothing drawn (a space, a no-break space)
        bool zeroWidth = false;
        int advance = 0; // per 1000 em, rounded
    };

    // A family that fontconfig does not have (it then offers another font,
    // which is not taken) gives a face that was not found.
    static FontFace open(const QString& family);
    // fontconfig's own spelling of the family, when the font it matches is
    // that family told without regard to case ("orvalis test hebrew" gives
    // "Orvalis Test Hebrew"); empty when no font of the family is installed.
    static QString installedFamily(const QString& family);
    // A face of given glyphs with no file behind it.
    static FontFace fromGlyphs(const std::array<Glyph, 256>& glyphs);

    bool isFound() const { return m_found; }
    QString file() const { return m_file; }
    CodePage::Kind page() const { return m_page; }
    bool hasSymbolMap() const { return m_symbolMap; }
    const Glyph& glyph(uchar code) const { return m_glyphs[code]; }

private:
    bool m_found = false;
    QString m_file;
    CodePage::Kind m_page = CodePage::Kind::Ansi;
    bool m_symbolMap = false;
    std::array<Glyph, 256> m_glyphs{};
};
