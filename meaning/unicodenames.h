// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Unicode's names for characters, from ICU, for tooltips and accessible
// names.
namespace UnicodeNames {

// "GREEK SMALL LETTER ALPHA"; characters without a name of their own (the
// controls, private use, unassigned points) get ICU's label for their kind,
// such as "<control-0007>".
QString name(char32_t point);

// "U+03B1 GREEK SMALL LETTER ALPHA", one line per code point of the text.
QStringList describe(const QString& text);

} // namespace UnicodeNames
