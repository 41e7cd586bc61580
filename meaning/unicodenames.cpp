// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/unicodenames.h"

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

QString UnicodeNames::name(char32_t point)
{
    char buffer[128];
    for (UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_EXTENDED_CHAR_NAME}) {
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length = u_charName(UChar32(point), choice, buffer, sizeof buffer, &error);
        if (U_SUCCESS(error) && length > 0)
            return QString::fromLatin1(buffer, length);
    }
    return {};
}

QStringList UnicodeNames::describe(const QString& text)
{
    QStringList lines;
    for (char32_t point : text.toUcs4())
        lines.append(u"U+"_s + QString::number(uint(point), 16).toUpper().rightJustified(4, u'0') +
                     u' ' + name(point));
    return lines;
}
