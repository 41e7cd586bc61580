// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/codepage.h"

#include <algorithm>

namespace {

// Windows-1252 where it differs from Latin-1. The five codes that
// Windows-1252 leaves undefined keep their C1 control characters, so that every
// byte still has a character of its own.
constexpr char16_t AnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

} // namespace

CodePage::CodePage() : CodePage(Kind::Ansi) {}

CodePage::CodePage(Kind kind) : m_symbol(kind != Kind::Ansi)
{
    for (int code = 0; code < 256; ++code) {
        switch (kind) {
        case Kind::Ansi:
            m_chars[code] = ansiChar(uchar(code));
            break;
        case Kind::SymbolPrivateUse:
            m_chars[code] = code < FirstPrintable ? QChar(code) : QChar(PrivateUseBase + code);
            break;
        case Kind::SymbolCodes:
            m_chars[code] = QChar(code);
            break;
        }
    }
}

std::optional<uchar> CodePage::toByte(QChar ch) const
{
    // Each page puts a character on the byte of its low eight bits, except
    // Windows-1252 at 0x80-0x9F: try that byte before searching.
    const uchar low = uchar(ch.unicode() & 0xFF);
    if (m_chars[low] == ch)
        return low;
    const auto it = std::find(m_chars.begin(), m_chars.end(), ch);
    if (it == m_chars.end())
        return std::nullopt;
    return uchar(it - m_chars.begin());
}

QString CodePage::toText(const QByteArray& bytes) const
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.append(m_chars[uchar(byte)]);
    return text;
}

QByteArray CodePage::toBytes(QStringView text) const
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        // What QTextEdit's selection and cursor give for a line break.
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            bytes.append('\n');
            continue;
        }
        if (const auto byte = toByte(ch))
            bytes.append(char(*byte));
    }
    return bytes;
}

QChar CodePage::ansiChar(uchar code)
{
    if (code >= 0x80 && code < 0xA0)
        return QChar(AnsiHigh[code - 0x80]);
    return QChar(char16_t(code));
}

std::optional<uchar> CodePage::ansiByte(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return uchar(u);
    const auto* end = std::end(AnsiHigh);
    const auto* it = std::find(std::begin(AnsiHigh), end, u);
    if (it == end)
        return std::nullopt;
    return uchar(0x80 + (it - std::begin(AnsiHigh)));
}
