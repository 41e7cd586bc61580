#include "codemodel.h"

CodeModel::CodeModel(QObject* parent) : QAbstractListModel(parent) {}

void CodeModel::setPage(const CodePage& page)
{
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT dataChanged(index(1), index(CodeCount - 1), {Qt::DisplayRole});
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
    default:
        return {};
    }
}
