// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/mapedits.h"

#include <QDialog>
#include <QFont>

class FontMaps;
class MapModel;

namespace Ui {
class TMapEditor;
}

// The map editor: the 256 codes of the export font, each with its glyph, its
// meaning and where the meaning comes from, as a MapModel gives them, in a
// table that draws the glyphs in the export font alone. The user types a
// code's meaning (the character, "U+03B1", or several) or clears it; the
// entries are kept in the family's edits file (MapEdits) as soon as they are
// made. A filter finds the unknown and presumed codes and the accents whose
// meaning is no combining mark, and the find field codes by their number,
// their character or their meaning's Unicode name (MapModel::finds).
// Above the table it says which of the library's encodings is in force for
// the family and why; Choose Encoding (TChooseEncoding) keeps another.
// Import takes a TECkit map as the family's map; Export writes every
// meaning in force to one .map. The main window shows it modally and asks
// its FontMaps again when it closes. Another program's editor may save
// entries of the same family meanwhile: each save changes only its own code
// in the file, and the window shows the other's entries when it reads the
// file again (after a save, or when it becomes active once the file has
// changed).
class TMapEditor : public QDialog {
    Q_OBJECT
public:
    // font: the export font (family and the size to draw the glyphs at).
    TMapEditor(FontMaps& maps, const QFont& font, QWidget* parent = nullptr);
    ~TMapEditor() override;

    void FilterBoxChange(int index);
    void FindEditChange(const QString& text);
    void ImportButtonClick();
    void ChooseEncodingButtonClick();
    void ExportButtonClick();
    void ClearButtonClick();
    void CloseButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The typed text for the code, from the table's editor: kept (and
    // written) when it is a meaning, refused with the reason otherwise.
    void commitMeaning(uchar code, const QString& typed);
    // Saves the code's new meaning (empty: its entry cleared) beside the
    // entries in the file; on failure says so and keeps the old ones.
    void keep(uchar code, const QString& meaning, const QString& what);
    void reload();
    // The encoding in force for the family, and why, above the table.
    void showEncoding();
    void applyFilter();
    // Where the current code is hidden, the first code shown becomes
    // current.
    void showFirstCode();
    void updateClearButton();
    // The current row's code; -1 for none, or one the filter hides.
    int currentCode() const;
    // The code's meaning becomes the current cell.
    void setCurrentCode(int code);

    Ui::TMapEditor* ui;
    FontMaps& m_maps;
    QString m_family;
    QFont m_glyphFont;
    MapModel* m_model;
    MapEdits::Entries m_entries;
};
