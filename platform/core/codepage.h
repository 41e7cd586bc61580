// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <optional>

// The one place where phrase bytes (character codes 0 to 255) meet the
// characters that Qt draws.
//
// A font with a symbol character map draws byte b with its glyph for symbol
// code b; every other font draws byte b as the Windows-1252 character b. In
// both cases byte -> character -> byte is exact for all 256 bytes, and the
// bytes never depend on the font: a change of font only changes which
// characters stand for them on screen. Which page a font takes is the font
// layer's business (FontPages).
class CodePage {
public:
    // How a symbol font is reached from Unicode text. A (3,0) symbol
    // character map keys its glyphs by U+F000 + code; a symbol font without
    // one (a Type 1 font with its own encoding, or a font whose Unicode map
    // carries the symbol codes as they are) is reached by the code itself.
    enum class Kind { Ansi, SymbolPrivateUse, SymbolCodes };

    // The Windows-1252 page.
    CodePage();
    explicit CodePage(Kind kind);

    // A (3,0) map's glyph for code b is at PrivateUseBase + b.
    static constexpr char16_t PrivateUseBase = 0xF000;
    // Everything below the space stays itself on every page: line breaks,
    // tabs and code 0 (which callers read as "insert nothing").
    static constexpr uchar FirstPrintable = 0x20;

    bool isSymbol() const { return m_symbol; }

    QChar toChar(uchar code) const { return m_chars[code]; }
    // The byte a character of this page stands for; none for a character that
    // is not on the page.
    std::optional<uchar> toByte(QChar ch) const;

    // Characters not on the page are dropped.
    QString toText(const QByteArray& bytes) const;
    QByteArray toBytes(QStringView text) const;

    // Windows-1252, the code page of typed text, the clipboard's byte form and
    // the word processor commands.
    static QChar ansiChar(uchar code);
    static std::optional<uchar> ansiByte(QChar ch);

    // Equal pages give every byte the same character, so text need not be
    // re-mapped from one to the other.
    friend bool operator==(const CodePage& a, const CodePage& b) { return a.m_chars == b.m_chars; }

private:
    bool m_symbol = false;
    std::array<QChar, 256> m_chars{};
};
