// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPalette>

class QColor;
class QWidget;

// Qt Designer stores point sizes only, while the windows are designed in
// character heights in pixels and in text colours per control. The .ui files
// carry those as two dynamic properties, applied here to a window and all its
// children once its form has been set up:
//   pixelSize (int)   - the font's character height in pixels
//   textColor (color) - the colour of the control's text
//   backgroundColor (color) - the colour the control is filled with
void applyDesignFonts(QWidget* root);

// The palette with the given text colour for enabled controls; disabled ones
// keep the style's greyed text.
QPalette withTextColor(QPalette palette, const QColor& color);
