#include "codepage.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>

namespace {

// Windows-1252 where it differs from Latin-1. The five codes that
// Windows-1252 leaves undefined keep their C1 control characters, so that every
// byte still has a character of its own.
constexpr char16_t ansiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

constexpr char16_t privateUseBase = 0xF000;

// Everything below the space stays itself on every page: line breaks, tabs
// and code 0 (which callers read as "insert nothing").
constexpr uchar firstPrintable = 0x20;

bool hasSymbolCmap(const QByteArray& cmap)
{
    // Header: version, number of subtables; then one 8-byte record per
    // subtable: platform, encoding, offset.
    const auto* data = reinterpret_cast<const uchar*>(cmap.constData());
    if (cmap.size() < 4)
        return false;
    const int count = qFromBigEndian<quint16>(data + 2);
    for (int i = 0; i < count && 4 + 8 * (i + 1) <= cmap.size(); ++i) {
        const uchar* record = data + 4 + 8 * i;
        if (qFromBigEndian<quint16>(record) == 3 && qFromBigEndian<quint16>(record + 2) == 0)
            return true;
    }
    return false;
}

bool reachesPrivateUse(const QRawFont& raw)
{
    for (uint code = firstPrintable; code <= 0xFF; ++code) {
        if (raw.supportsCharacter(privateUseBase + code))
            return true;
    }
    return false;
}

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
            m_chars[code] = code < firstPrintable ? QChar(code) : QChar(privateUseBase + code);
            break;
        case Kind::SymbolCodes:
            m_chars[code] = QChar(code);
            break;
        }
    }
}

CodePage CodePage::forFont(const QFont& font)
{
    // Every font change asks; the answer only changes when fonts are added
    // to or removed from the application.
    static QHash<QString, Kind> cache;
    static QMetaObject::Connection watch;
    if (!watch && qGuiApp) {
        watch = QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                                 [] { cache.clear(); });
    }

    const QString family = font.family();
    auto it = cache.constFind(family);
    if (it == cache.constEnd())
        it = cache.insert(family, kindOf(font));
    return CodePage(*it);
}

CodePage CodePage::forFamily(const QString& family)
{
    return forFont(QFont(family));
}

// The font Qt actually draws with decides, not the name asked for: an unknown
// name falls back to an ordinary font. Qt's FreeType engine reaches a (3,0)
// map through U+F000 + code directly, with no exceptions; the plain code
// would also find most glyphs there, but not the one for 0xA0, which Qt draws
// as a space. Fonts without such a map that Qt files under the Symbol writing
// system (the URW symbol fonts: a Type 1 file with its own encoding and an
// OpenType file whose Unicode map holds the symbol codes as they are) are
// reached by the code itself.
CodePage::Kind CodePage::kindOf(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return Kind::Ansi;
    if (hasSymbolCmap(raw.fontTable("cmap")))
        return reachesPrivateUse(raw) ? Kind::SymbolPrivateUse : Kind::SymbolCodes;
    if (QFontDatabase::writingSystems(raw.familyName()).contains(QFontDatabase::Symbol))
        return Kind::SymbolCodes;
    return Kind::Ansi;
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
        return QChar(ansiHigh[code - 0x80]);
    return QChar(char16_t(code));
}

std::optional<uchar> CodePage::ansiByte(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return uchar(u);
    const auto* end = std::end(ansiHigh);
    const auto* it = std::find(std::begin(ansiHigh), end, u);
    if (it == end)
        return std::nullopt;
    return uchar(0x80 + (it - std::begin(ansiHigh)));
}
