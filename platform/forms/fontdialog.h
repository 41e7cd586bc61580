// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class DialogFont;
class QWidget;

// The font dialog: a modal chooser of face, point size, style and the effects
// strikeout, underline and colour, starting at the font's current ones.
namespace FontDialog {

// OK replaces the font's name, size, style and colour with the choice and
// returns true; Cancel leaves the font untouched and returns false.
bool execute(DialogFont& font, QWidget* parent);

// Test seam: while a handler is set, execute() hands it the font instead of
// opening the dialog; the handler plays the user (it may change the font) and
// returns whether OK was chosen. An empty function restores the dialog.
using Handler = std::function<bool(DialogFont& font)>;
void setHandler(Handler handler);

} // namespace FontDialog
