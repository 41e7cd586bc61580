// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/conversation/ddenames.h"

#include "platform/core/codepage.h"

using namespace Qt::StringLiterals;

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'_';
}

} // namespace

QString DdeNames::busNameFor(const QString& service)
{
    QString name = BusNamePrefix;
    if (!service.isEmpty() && isAsciiDigit(service.front()))
        name += u'_';
    for (QChar c : service) {
        if (isNameCharacter(c)) {
            name += c;
            continue;
        }
        const uchar code = CodePage::ansiByte(c).value_or(uchar('?'));
        name += u'_' + QString::number(code, 16).rightJustified(2, u'0');
    }
    return name;
}
