// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/codetext.h"

using namespace Qt::StringLiterals;

namespace CodeText {

QString hex(uchar code)
{
    return u"0x"_s + QString::number(code, 16).toUpper().rightJustified(2, u'0');
}

QString fromPoints(const std::u32string& points)
{
    return QString::fromUcs4(points.data(), qsizetype(points.size()));
}

} // namespace CodeText
