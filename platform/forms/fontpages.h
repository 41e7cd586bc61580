// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/core/codepage.h"

#include <QFont>
#include <QString>

// Which code page draws a font's glyphs for the byte codes.
namespace FontPages {

CodePage forFont(const QFont& font);
CodePage forFamily(const QString& family);

} // namespace FontPages
