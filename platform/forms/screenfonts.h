// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

// The typeface names of the display, each family once, by the plain name that
// a user and a word processor know it by, sorted without regard to case.
// Qt lists a family that two foundries provide as "Name [Foundry]" once per
// foundry; such names never leave this function. Enumerated once per run.
QStringList screenFonts();

// "Standard Symbols PS [URW ]" -> "Standard Symbols PS".
QString plainFamilyName(const QString& family);
