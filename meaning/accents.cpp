// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/accents.h"

#include <QChar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isMark(char32_t point)
{
    switch (QChar::category(point)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isNonSpacingMark(char32_t point)
{
    const QChar::Category category = QChar::category(point);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

} // namespace

// By code point, not by UTF-16 unit: a mark beyond the Basic Multilingual
// Plane starts with a surrogate, which is no mark.
bool Accents::startsWithMark(const QString& meaning)
{
    const QList<uint> points = meaning.toUcs4();
    return !points.isEmpty() && isMark(char32_t(points.front()));
}

QString Accents::shown(const QString& meaning)
{
    return startsWithMark(meaning) ? QChar(0x25CC) + meaning : meaning;
}

bool Accents::isNonSpacing(const QString& meaning)
{
    const QList<uint> points = meaning.toUcs4();
    return !points.isEmpty() && std::all_of(points.begin(), points.end(), [](uint point) {
        return isNonSpacingMark(char32_t(point));
    });
}

QString Accents::warning(const FontFace::Glyph& glyph, const FontMap::Meaning& meaning)
{
    if (!glyph.index || !glyph.zeroWidth)
        return {};
    if (meaning.source == FontMap::Source::Unknown)
        return u"accent without a meaning"_s;
    if (!isNonSpacing(meaning.text))
        return u"accent, but no combining mark"_s;
    return {};
}

QString Accents::warning(const FontMap& map, uchar code)
{
    return warning(map.glyph(code), map.meaning(code));
}
