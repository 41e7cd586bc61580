// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/screenfonts.h"

#include <QFontDatabase>

#include <algorithm>

QString plainFamilyName(const QString& family)
{
    const qsizetype bracket = family.lastIndexOf(u" [");
    if (bracket > 0 && family.endsWith(u']'))
        return family.left(bracket);
    return family;
}

QStringList screenFonts()
{
    static const QStringList fonts = [] {
        QStringList names;
        for (const QString& family : QFontDatabase::families()) {
            if (!QFontDatabase::isPrivateFamily(family))
                names.append(plainFamilyName(family));
        }
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const int order = a.compare(b, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : a < b;
        });
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }();
    return fonts;
}
