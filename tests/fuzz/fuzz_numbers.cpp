// SPDX-License-Identifier: GPL-3.0-or-later
// The integer conversions of the settings file and the size boxes, against a
// reference written another way (std::from_chars on the digits left after
// leading zeros), and every 32-bit value through its decimal and hex forms.
#include "fuzzcheck.h"
#include "platform/core/failure.h"
#include "platform/core/numbers.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using Numbers::HexPrefix;

namespace {

bool allOf(const std::string& s, bool (*pred)(char))
{
    for (char c : s) {
        if (!pred(c))
            return false;
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<qint32> reference(const QString& text, HexPrefix prefix)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt; // only ASCII digits, signs and prefixes count
    }
    std::string s = text.toStdString();
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (s.starts_with('$')) {
        base = 16;
        s.erase(0, 1);
    } else if (prefix == HexPrefix::DollarOrZeroX && (s.starts_with("0x") || s.starts_with("0X"))) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty() || !allOf(s, base == 16 ? isHexDigit : isDigit))
        return std::nullopt;
    s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
    if (s.size() > (base == 16 ? 8u : 10u))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (base == 16) {
        const auto bits = std::uint32_t(magnitude);
        return qint32(negative ? 0u - bits : bits);
    }
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return qint32(value);
}

void roundTrip(qint32 value)
{
    const auto bits = quint32(value);
    const QString forms[] = {
        QString::number(value),
        u"  "_s + QString::number(value),
        u"$"_s + QString::number(bits, 16),
        u"0X"_s + QString::number(bits, 16).toUpper(),
        u"-$"_s + QString::number(0u - bits, 16),
    };
    for (const QString& form : forms)
        check(Numbers::parseInteger(form, HexPrefix::DollarOrZeroX) == value, "round trip");
    check(Numbers::strToInt(forms[2]) == value, "strToInt of a $ form");
    check(Numbers::low16(value) == qint16(value & 0xFFFF), "low16");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    roundTrip(input.ConsumeIntegral<qint32>());

    // Mostly ASCII, which is where the grammar lives, with a few other
    // characters (Arabic-Indic digits, full-width signs) mixed in.
    QString text;
    while (input.remaining_bytes() > 0) {
        const uint8_t b = input.ConsumeIntegral<uint8_t>();
        if (b < 0xF0)
            text.append(QChar(char16_t(b & 0x7F)));
        else
            text.append(QChar(input.ConsumeIntegral<char16_t>()));
    }

    for (HexPrefix prefix : {HexPrefix::DollarOnly, HexPrefix::DollarOrZeroX})
        check(Numbers::parseInteger(text, prefix) == reference(text, prefix), "parseInteger");

    const std::optional<qint32> sizeBox = Numbers::parseInteger(text, HexPrefix::DollarOnly);
    try {
        const qint32 value = Numbers::strToInt(text);
        check(sizeBox == value, "strToInt value");
    } catch (const Failure& failure) {
        check(!sizeBox, "strToInt refused an integer");
        check(failure.message() == u"'%1' is not a valid integer value"_s.arg(text),
              "strToInt message");
    }
    return 0;
}
