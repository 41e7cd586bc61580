#pragma once

#include <QDialog>
#include <QFont>

class FontMaps;

// The map editor: the 256 codes of the export font, each with its glyph, its
// meaning and where the meaning comes from. The user types a code's meaning
// (the character, "U+03B1", or several) or clears it; the entries are kept
// in the family's edits file (MapEdits) as soon as they are made. A filter
// finds the unknown and presumed codes and the accents whose meaning is no
// combining mark. Import takes a TECkit map as the family's map; Export
// writes every meaning in force to one .map. The main window shows it
// modally and asks its FontMaps again when it closes.
class TMapEditor : public QDialog {
    Q_OBJECT
public:
    // font: the export font (family and the size to draw the glyphs at).
    TMapEditor(FontMaps& maps, const QFont& font, QWidget* parent = nullptr);
    ~TMapEditor() override;
};
