// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

class UserMap;

// What each code means in a user's map. That is context-dependent (a final
// sigma rule gives 's' another form at a word's end), so a code's own
// meaning is read inside a word: the code is converted between two copies
// of a context letter (a byte that the map turns into a single letter
// alone; 'a' to 'z' first), and the letters' output is cut off both ends by
// position, one code point each, preferring a context letter whose output
// around the code is what it is without the code between (so that a code
// whose text begins or ends like its neighbour's cannot slide against it).
// A map whose letters give more than one code point is cut by content where
// only one cut fits. The code's other forms (at the end of a word, before a
// space, at the start of a word, alone) are read the same way and kept where
// they differ from the meaning inside a word. A map without a single-letter
// byte is read code by code alone.
namespace MapProbe {

struct OtherForm {
    QString where; // "at the end of a word", "alone"...
    QString text;
};
struct Reading {
    QString text; // empty when the map deletes the code
    QList<OtherForm> otherForms;
};
using Readings = std::array<std::optional<Reading>, 256>;

// Every code's reading; none for a code the map leaves to the font, and
// none at all for a map that is not usable.
Readings readAll(const UserMap& map);

} // namespace MapProbe
