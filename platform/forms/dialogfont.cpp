// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/dialogfont.h"

#include <algorithm>
#include <cmath>

DialogFont::DialogFont(QString name, qint16 pointSize) : m_name(std::move(name)), m_size(pointSize)
{
}

void DialogFont::setName(const QString& name)
{
    if (name.isEmpty())
        return;
    m_name = name.left(MaxNameLength);
}

int DialogFont::pixelHeight(int points, int dotsPerInch)
{
    if (points == 0)
        points = DefaultPointSize;
    const long long pixels = std::llround(std::abs(double(points)) * dotsPerInch / 72.0);
    return int(std::clamp<long long>(pixels, 1, MaxPixelHeight));
}

QFont DialogFont::toQFont(int pixelHeight) const
{
    QFont font(m_name);
    font.setPixelSize(std::max(1, pixelHeight));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}
