// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/mapediting.h"

#include "MapEditor/mapeditor.h"
#include "platform/forms/dialogfont.h"

void editMap(FontMaps& maps, const DialogFont& exportFont, QWidget* parent)
{
    const QFont font = exportFont.toQFont(DialogFont::pixelHeight(exportFont.size()));
    TMapEditor editor(maps, font, parent);
    editor.exec();
}
