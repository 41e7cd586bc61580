// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Text to integer conversions shared by the settings file and the size boxes.
namespace Numbers {

enum class HexPrefix {
    DollarOnly,    // "$1F": the size boxes
    DollarOrZeroX, // "$1F", "0x1F", "0X1F": the settings file
};

// Leading spaces, an optional sign, then decimal digits or a hex prefix and
// hex digits, and nothing after them. Decimal must fit signed 32 bits; hex may
// use all 32 bits (so "$FFFFFFFF" is -1). Anything else gives no value.
std::optional<qint32> parseInteger(QStringView text, HexPrefix prefix);

// The text of a size box as an integer, by the rules of parseInteger with the
// "$" prefix; text that is no integer throws Failure("'<text>' is not a valid
// integer value").
qint32 strToInt(const QString& text);

// The low 16 bits of a value, read as a signed number.
constexpr qint16 low16(qint32 value)
{
    return qint16(quint16(quint32(value) & 0xFFFFu));
}

} // namespace Numbers
