// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/fontmap.h"

#include <QString>

// Installed families for Unicode text, found through fontconfig.
namespace UnicodeFonts {

// An installed family that covers every meaning of the map outside private
// use, preferring common text families; a fallback family when none covers
// them all ("DejaVu Sans" where installed).
QString covering(const FontMap& map);

} // namespace UnicodeFonts
