// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Glyph names turned into the characters they stand for, by the Adobe Glyph
// List (glyphlist.txt 2.0, all 4,281 names) and its naming rules: a suffix
// after the first '.' is dropped, '_' joins the components of a ligature,
// "uniXXXX[XXXX...]" names BMP characters and "uXXXX[XX]" one character of
// any plane. For a font whose glyphs are named in the Zapf Dingbats style
// (a1, a2, ...) the ITC Zapf Dingbats list comes first; for a TeX font
// (epsilon1, lscript, coproduct...) TeX's glyph list (texglyphnames.txt).
//
// The list gave the symbol font's serif and sans-serif marks, its bracket,
// brace and integral pieces and its arrow extenders private-use characters,
// for Unicode had none then; they are read as the characters Unicode has
// given them since (U+00AE, U+239B...), as the symbol fonts' own tables do.
// The radical extender and the Apple logo, which Unicode still lacks, stay
// private use.
//
// Unlike the rules' "unknown component maps to nothing", a name with a
// component we cannot read gives no answer at all: "alpha_foo" is not a
// plain alpha, and a wrong meaning is worse than none.
namespace AdobeGlyphList {

// The list a font's names are read by before the Adobe Glyph List.
enum class Naming {
    Adobe,        // the Adobe Glyph List alone
    ZapfDingbats, // a1...a206 first
    TeX,          // TeX's glyph list first: TeX's "phi" is the stroked phi
};

// The naming of a font, told by the names of the glyphs on its codes: Zapf
// Dingbats where most of them are that list's; TeX's where at least three
// different ones are TeX's own, names that TeX's list knows and Adobe's
// does not (a font with a stray "pi1" or "prime" is no TeX font, and reading
// it by TeX's list would turn its phi); otherwise Adobe's.
Naming namingOf(const std::vector<std::string>& names);

// In a Greek font (greekFont, see isMostlyGreek) the names that stand for a
// Greek letter as well as for a sign drawn alike ("Delta", "Omega", "mu") give
// the letter; everywhere else the list's character.
std::optional<std::u32string> toCodePoints(std::string_view name, Naming naming = Naming::Adobe,
                                           bool greekFont = false);

// Whether most of the letters that a font's glyph names stand for are Greek,
// the names that read both ways left out of the count.
bool isMostlyGreek(const std::vector<std::string>& names, Naming naming = Naming::Adobe);

// Whether the name is one of the ITC Zapf Dingbats list's own (a1...a206).
bool isDingbatName(std::string_view name);

// The number of names in each list, for the tests that the tables are whole.
std::size_t adobeNameCount();
std::size_t dingbatNameCount();
std::size_t texNameCount();

// A private-use character means something only to the font's maker (Adobe's
// own "radicalex", "apple"), so it is no meaning for us.
bool isPrivateUse(char32_t point);

} // namespace AdobeGlyphList
