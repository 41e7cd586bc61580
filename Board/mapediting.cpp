#include "mapediting.h"

#include "dialogfont.h"
#include "mapeditor.h"

void editMap(FontMaps& maps, const DialogFont& exportFont, QWidget* parent)
{
    const QFont font = exportFont.toQFont(DialogFont::pixelHeight(exportFont.size()));
    TMapEditor editor(maps, font, parent);
    editor.exec();
}
