// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <string>

// How the font map layer writes a byte code and code points as text, the
// same wherever a user reads them: in the tooltips, the map editor's rules,
// the question before a phrase leaves as Unicode and --convert's report.
namespace CodeText {

// A byte code in two upper-case hex digits: "0x7B", "0x07".
QString hex(uchar code);

// Code points (TECkit's UTF-32, the glyph list's answers) as a QString.
QString fromPoints(const std::u32string& points);

} // namespace CodeText
