// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QWidget;

// The family chooser, for a font of which only the family is used: a modal
// list of the display's families, each once by its plain name (as
// screenFonts() gives them), that what is typed in the family box above it
// filters. It offers no face, size, colour or effect, since none would be
// taken.
namespace FamilyDialog {

// Starts at the family (selected in the list when it is there). OK sets the
// family to the one chosen in the list and returns true; Cancel (or Escape)
// leaves it and returns false. Return in the family box is OK; while what is
// typed there matches no family, OK is not offered.
bool execute(QString& family, QWidget* parent);

// Test seam: while a handler is set, execute() hands it the family instead
// of opening the dialog; the handler plays the user (it may change the
// family) and returns whether OK was chosen. An empty function restores the
// dialog.
using Handler = std::function<bool(QString& family)>;
void setHandler(Handler handler);

} // namespace FamilyDialog
