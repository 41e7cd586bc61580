// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/numbers.h"

#include "platform/core/failure.h"

using namespace Qt::StringLiterals;

namespace Numbers {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isDecimalDigit(QChar c)
{
    // QChar::isDigit() would also take Arabic-Indic and other digits.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The length of the hex prefix at the start of text, 0 when there is none.
qsizetype hexPrefixLength(QStringView text, HexPrefix prefix)
{
    if (text.startsWith(u'$'))
        return 1;
    if (prefix == HexPrefix::DollarOrZeroX && text.size() >= 2 && text[0] == u'0' &&
        (text[1] == u'x' || text[1] == u'X'))
        return 2;
    return 0;
}

// The magnitude is gathered in 64 bits and checked after every digit, so
// it can never overflow, however many digits there are.
std::optional<quint32> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + quint64(d);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return quint32(value);
}

std::optional<quint64> parseDecimal(QStringView digits, quint64 limit)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        if (!isDecimalDigit(c))
            return std::nullopt;
        value = value * 10 + quint64(c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<qint32> parseInteger(QStringView text, HexPrefix prefix)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const QStringView rest = text.sliced(i);

    if (const qsizetype prefixLength = hexPrefixLength(rest, prefix)) {
        const std::optional<quint32> value = parseHex(rest.sliced(prefixLength));
        if (!value)
            return std::nullopt;
        // The sign applies to the 32-bit pattern: "-$FFFFFFFF" is 1 and
        // "-$80000000" stays -2147483648. Unsigned negation wraps, and the
        // conversion to qint32 is modular since C++20.
        return qint32(negative ? 0u - *value : *value);
    }

    const quint64 limit = negative ? 2147483648u : 2147483647u;
    const std::optional<quint64> value = parseDecimal(rest, limit);
    if (!value)
        return std::nullopt;
    return qint32(negative ? 0u - quint32(*value) : quint32(*value));
}

qint32 strToInt(const QString& text)
{
    if (const std::optional<qint32> value = parseInteger(text, HexPrefix::DollarOnly))
        return *value;
    throw Failure(u"'%1' is not a valid integer value"_s.arg(text));
}

} // namespace Numbers
