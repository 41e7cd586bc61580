// SPDX-License-Identifier: GPL-3.0-or-later

#include "Ext/codemodel.h"

#include "meaning/fontmap.h"
#include "meaning/meaningtext.h"

CodeModel::CodeModel(QObject* parent) : QAbstractListModel(parent) {}

void CodeModel::setPage(const CodePage& page)
{
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT dataChanged(index(1), index(CodeCount - 1), {Qt::DisplayRole});
}

void CodeModel::setMap(std::shared_ptr<const FontMap> map)
{
    if (map == m_map)
        return;
    m_map = std::move(map);
    Q_EMIT dataChanged(index(0), index(CodeCount - 1),
                       {Qt::ToolTipRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
}

int CodeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CodeCount;
}

QVariant CodeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return index.row() == 0 ? QString() : QString(m_page.toChar(uchar(index.row())));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::ToolTipRole:
        return m_map ? MeaningText::toolTip(*m_map, uchar(index.row())) : QVariant();
    case Qt::AccessibleTextRole:
        return m_map ? MeaningText::accessibleName(*m_map, uchar(index.row())) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return m_map ? MeaningText::accessibleDescription(*m_map, uchar(index.row())) : QVariant();
    default:
        return {};
    }
}
