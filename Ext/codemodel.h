// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/core/codepage.h"

#include <QAbstractListModel>

#include <memory>

class FontMap;

// The 256 character codes as a list: row n is code n, shown as the character
// that the code page gives it (code 0 shows nothing). With the family's font
// map, each cell also says what its code means: as its tooltip and as its
// accessible name and description. Knows no window, so what each cell holds
// is tested on its own.
class CodeModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int CodeCount = 256;

    explicit CodeModel(QObject* parent = nullptr);

    void setPage(const CodePage& page);
    const CodePage& page() const { return m_page; }
    // None: the cells say nothing of their meaning.
    void setMap(std::shared_ptr<const FontMap> map);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CodePage m_page;
    std::shared_ptr<const FontMap> m_map;
};
