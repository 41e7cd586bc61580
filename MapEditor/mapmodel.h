// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/core/codepage.h"

#include <QAbstractTableModel>

#include <array>
#include <memory>

class FontMap;

// The map editor's table as data: row n is code n of a family, with a
// column for the code, its glyph (the character the code page gives it, for
// the editor to draw in the family's font), its meaning with its code
// points, where the meaning comes from, and what is to be checked about an
// accent. Every cell's tooltip says what the code means, and each has an
// accessible text of its own. The model is read only: a typed meaning goes
// to the family's edits file, and the map built from it comes back through
// setMap. Knows no window, so what each cell holds is tested on its own.
class MapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CodeCount = 256;
    // The table's columns.
    enum Column { CodeColumn, GlyphColumn, MeaningColumn, SourceColumn, CheckColumn, ColumnCount };
    // The filter's choices, in the order of its list.
    enum Filter { AllCodes, WithoutMeaning, Presumed, YourEntries, AccentsToCheck };
    // A meaning cell's code points ("U+05D1 U+05BC"), what its editor starts
    // from (they read back as the same text, an accent included); empty for
    // a code without a meaning.
    static constexpr int CodePointsRole = Qt::UserRole;

    explicit MapModel(QObject* parent = nullptr);

    void setPage(const CodePage& page);
    // None: the cells say nothing but the code and its character.
    void setMap(std::shared_ptr<const FontMap> map);
    std::shared_ptr<const FontMap> map() const { return m_map; }

    // Whether the code is one the filter asks for (every code without a map).
    bool shows(int code, Filter filter) const;
    // Whether the code is one the find field's text finds: any code for no
    // text; the code itself, in decimal ("65") or hex ("0x41"); a character,
    // the code's own on the page or one its meaning holds; and, from two
    // characters on, a part of a Unicode name of any code point of its
    // meaning, told without regard to case or runs of spaces ("alpha" finds
    // U+1F00 GREEK SMALL LETTER ALPHA WITH PSILI and an alpha followed by a
    // combining acute alike). A code without a meaning has no names.
    bool finds(int code, const QString& text) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A meaning as the table and the editor's messages show it: a mark on a
    // dotted circle, nothing as "(no text)".
    static QString shownMeaning(const QString& text);

private:
    QVariant display(uchar code, int column) const;
    QVariant accessibleText(uchar code, int column) const;

    CodePage m_page;
    std::shared_ptr<const FontMap> m_map;
    // Each code's meaning's Unicode names in upper case, one a line, made
    // with the map (256 codes' names are read once, not at each key).
    std::array<QString, CodeCount> m_names{};
};
