// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class EncodingLibrary;
class FontMap;
struct Encoding;

namespace Ui {
class TChooseEncoding;
}

// Which library encoding a family's codes are in, as the user chooses it:
// the encodings of the library, filtered by a part of their name (or id, or
// a font name they go with) and by script, each row with a sample of the
// family's glyphs on a few of the encoding's codes beside the encoding's
// characters for them, so that the user sees which fits. OK keeps the
// choice in the family's choice file (EncodingChoice) with the font's
// fingerprint; No Encoding takes the choice back; Cancel changes nothing.
// The filter has the focus, and its arrows move in the list.
class TChooseEncoding : public QDialog {
    Q_OBJECT
public:
    // The list's columns.
    enum Column { NameColumn, ScriptColumn, FontColumn, CharactersColumn, ColumnCount };
    // A row's encoding id (NameColumn); a sample cell's codes (FontColumn,
    // CharactersColumn: a list of ints) and what it draws for each code (a
    // QStringList: the code's character on the family's page, drawn in the
    // export font; the encoding's characters, in a Unicode font).
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int CodesRole = Qt::UserRole + 1;
    static constexpr int TextsRole = Qt::UserRole + 2;
    // The Unicode family a characters cell is drawn in.
    static constexpr int FamilyRole = Qt::UserRole + 3;
    // How many codes a row shows.
    static constexpr int SampleSize = 8;

    // font: the export font, whose glyphs the samples draw; map: the
    // family's map, for which codes have glyphs; current: the id of the
    // encoding in force, the row that starts current (none: the first).
    TChooseEncoding(const EncodingLibrary& library, std::shared_ptr<const FontMap> map,
                    const QFont& font, const QString& mapsFolder, const QString& current,
                    QWidget* parent = nullptr);
    ~TChooseEncoding() override;

    // After exec(): the id kept, empty when the choice was taken back.
    QString chosenId() const { return m_chosenId; }

    // The codes a row shows for the family: those with a meaning in the
    // encoding (no space, no control), first the ones the font has a glyph
    // for, then those whose character is not the code's Windows-1252 one
    // (where encodings differ), then letters; in the order of the codes.
    static QList<int> sampleCodes(const Encoding& encoding, const FontMap& map);

    void FindEditChange(const QString& text);
    void ScriptBoxChange(int index);
    void OKButtonClick();
    void NoEncodingButtonClick();
    void CancelButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    int currentRow() const;

    Ui::TChooseEncoding* ui;
    std::shared_ptr<const FontMap> m_map;
    QString m_family;
    QString m_mapsFolder;
    QFont m_glyphFont;
    QList<std::shared_ptr<const Encoding>> m_encodings; // in the list's order
    QString m_chosenId;
};
