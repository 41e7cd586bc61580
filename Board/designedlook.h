// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace Ui {
class Orvalis;
}
class QWidget;

// What the main window's form file cannot carry of its look, put on once
// the form is set up: the character heights and text colours the window is
// designed in, on every control (applyDesignFonts), and the tool bar's
// pictures drawn for the screen's scale rather than stretched.
void applyDesignedLook(Ui::Orvalis& ui, QWidget* window);
