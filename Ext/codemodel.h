#pragma once

#include "codepage.h"

#include <QAbstractListModel>

// The 256 character codes as a list: row n is code n, shown as the character
// that the code page gives it (code 0 shows nothing). Knows no font and no
// window, so what each cell holds is tested on its own.
class CodeModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int CodeCount = 256;

    explicit CodeModel(QObject* parent = nullptr);

    void setPage(const CodePage& page);
    const CodePage& page() const { return m_page; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CodePage m_page;
};
