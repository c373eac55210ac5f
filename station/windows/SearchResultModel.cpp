// SPDX-License-Identifier: MIT
#include "SearchResultModel.h"

#include "FileSysUtil.h"
#include "GeneralDate.h"
#include "LangStrNS.h"

#include <QColor>

#include <algorithm>
#include <numeric>

namespace
{
// Short texts of the header row: camera, file, start time, end time.
constexpr qint16 kTitleNumbers[] = {1, 42, 43, 44};
} // namespace

SearchResultModel::SearchResultModel(QObject *parent) : QAbstractTableModel(parent)
{
    showFieldTitle();
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const RecordingRow &SearchResultModel::rowAt(int row) const
{
    RecordingRow &r = m_rows[static_cast<std::size_t>(row)];
    if (r.lengthSeconds == RecordingRow::kLengthUnknown) {
        r.lengthSeconds = r.length();
    }
    return r;
}

QString SearchResultModel::text(int row, int column) const
{
    const RecordingRow &r = rowAt(row);
    switch (column) {
    case CameraColumn:
        return QString::number(r.cameraNum);
    case PathColumn:
        return r.path;
    case StartColumn:
        return GeneralDate::toText(FileSysUtil::fromFileTime(r.startFileTime()));
    case EndColumn:
        return GeneralDate::toText(FileSysUtil::fromFileTime(r.lastWrite));
    default:
        return {};
    }
}

QColor SearchResultModel::alertColour(qint32 flags)
{
    if (flags & 1) {
        return QColor(255, 128, 128);
    }
    if (flags & 2) {
        return QColor(255, 255, 128);
    }
    if (flags & 4) {
        return QColor(255, 128, 255);
    }
    return QColor(255, 255, 255);
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == CameraColumn ? int(Qt::AlignCenter)
                                              : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (index.column() != CameraColumn) {
            return alertColour(m_rows[static_cast<std::size_t>(index.row())].flags);
        }
        return {};
    default:
        return {};
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return m_titles.value(section);
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignCenter);
    }
    return {};
}

void SearchResultModel::showFieldTitle()
{
    m_titles.clear();
    for (const qint16 number : kTitleNumbers) {
        m_titles << LangStrNS::getString(number);
    }
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void SearchResultModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void SearchResultModel::appendRows(std::vector<RecordingRow> rows)
{
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (m_rows.empty()) {
        m_rows = std::move(rows);
    } else {
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    }
    endInsertRows();
}

void SearchResultModel::removeRowAt(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void SearchResultModel::sortByColumnText(int column)
{
    if (column < 0 || column >= ColumnCount || m_rows.empty()) {
        return;
    }
    QStringList keys;
    keys.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        keys << text(row, column);
    }
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
    });
    beginResetModel();
    std::vector<RecordingRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int from : order) {
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(from)]));
    }
    m_rows = std::move(sorted);
    endResetModel();
}
