// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPalette>

#include <functional>

class QColor;
class QWidget;

// Qt Designer stores point sizes only, while the windows are designed in
// character heights in pixels and in text colours per control. The .ui files
// carry those as two dynamic properties, applied here to a window and all its
// children once its form has been set up:
//   pixelSize (int)   - the font's character height in pixels
//   textColor (color) - the colour of the control's text
//   backgroundColor (color) - the colour the control is filled with
// The colours are the design's under an ordinary light palette only (see
// keepsDesignedColors); under another the controls keep the palette's own.
// They are applied again whenever the application's palette changes.
void applyDesignFonts(QWidget* root);

// Runs `apply` whenever the application's palette changes (a theme switched
// while the program runs), for as long as `widget` lives; the widget must be
// in its window already.
void followPalette(QWidget* widget, std::function<void()> apply);

// The palette with the given text colour for enabled controls; disabled ones
// keep the style's greyed text. For a colour the user chose, which is kept
// under every palette.
QPalette withTextColor(QPalette palette, const QColor& color);

// A fixed colour of the design for the widget's text, where the application's
// palette keeps the design's colours; under a dark or high-contrast palette
// the widget's text takes that palette's own colours instead, which are made
// to be read on its backgrounds.
QPalette withDesignedTextColor(const QWidget* widget, const QColor& color);

// The windows are designed in fixed colours (maroon, purple, blue and black
// text on light grey and white) for a light palette with dark text. They give
// way to the palette's own colours where those would not read:
//  - a dark palette: its Window colour is darker than its WindowText;
//  - a high-contrast palette: its Window colour is pure white or black
//    (relative luminance at least 0.95 or at most 0.01) and its WindowText
//    stands out from it by at least 15:1. The default light palette's window
//    is light grey (#efefef, 0.86), which no high-contrast theme uses.
// Qt offers no platform hint for a high-contrast theme, so the palette
// itself is what tells.
bool keepsDesignedColors(const QPalette& palette);

// WCAG 2's contrast ratio of two colours: from 1 (the same) to 21 (black
// and white); text is readable (level AA) from 4.5 on.
double contrastRatio(const QColor& a, const QColor& b);
double relativeLuminance(const QColor& color);
