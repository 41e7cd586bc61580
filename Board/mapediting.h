// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class DialogFont;
class FontMaps;
class QWidget;

// Edit map... (Fonts menu): the map editor for the export font's family,
// its glyphs drawn in the export font at the height the keys show it, run
// modally. The caller shows the meanings again afterwards: the entries may
// have changed.
void editMap(FontMaps& maps, const DialogFont& exportFont, QWidget* parent);
