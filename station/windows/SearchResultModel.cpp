// SPDX-License-Identifier: MIT
#include "SearchResultModel.h"

#include "FileSysUtil.h"
#include "GeneralDate.h"
#include "LangIds.h"
#include "LangStrNS.h"

#include <QColor>

#include <algorithm>
#include <numeric>

namespace
{
// Short texts of the header row: camera, file, start time, end time.
constexpr qint16 kTitleNumbers[] = {LangText::kCamera, LangText::kFile, LangText::kStartTime,
                                    LangText::kEndTime};
} // namespace

// The titles are loaded at construction, so the header has text before any later caption refresh.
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

// The length is read the first time a row is asked for and stored back into m_rows, so the file's
// header is read at most once per row while its length stays known.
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
    return textOf(rowAt(row), column);
}

// This is static and takes the row itself, so sortedOrder can use it on a copy. Start is lastWrite
// less the length in 10,000,000-tick seconds; for example, 60 s is 600,000,000 ticks earlier.
QString SearchResultModel::textOf(const RecordingRow &r, int column)
{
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

// The first matching bit wins. Flags 3 gives the red colour, because bit 1 is tested before bit 2;
// no bit set gives white.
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
    case Qt::ToolTipRole: // a path elided in its column shows whole under the pointer
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == CameraColumn ? int(Qt::AlignCenter)
                                              : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (index.column() != CameraColumn) {
            // The background reads flags straight from m_rows rather than through rowAt, so
            // painting a colour never reads a file's length.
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

// The titles are rebuilt in kTitleNumbers' order, which is the column order, and the signal lets a
// view repaint the header.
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
    // Every change to the rows raises m_generation, so applyOrder refuses any order computed from
    // rows taken earlier.
    ++m_generation;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void SearchResultModel::appendRows(std::vector<RecordingRow> rows)
{
    if (rows.empty()) {
        return;
    }
    ++m_generation;
    const int first = rowCount();
    // The last row is first plus count minus one; for example, 3 rows added to 10 become rows
    // 10..12.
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
    ++m_generation;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void SearchResultModel::sortByColumnText(int column)
{
    if (column < 0 || column >= ColumnCount || m_rows.empty()) {
        return;
    }
    // The sort works on a copy, because sortedOrder may fill in lengths. With no cancel callback
    // it always returns an order, and the generation read here is still current.
    std::vector<RecordingRow> rows = m_rows;
    if (const auto order = sortedOrder(rows, column, {})) {
        applyOrder(m_generation, std::move(rows), *order);
    }
}

namespace
{
// Thrown out of a sort that was cancelled.
struct SortCancelled {
};
} // namespace

// Returns a permutation in which order[i] is the index in rows of the row that goes to position i.
// For the start column it also fills in unknown lengths in rows. Returns nullopt for a bad column
// or when cancelled.
std::optional<std::vector<int>>
SearchResultModel::sortedOrder(std::vector<RecordingRow> &rows, int column,
                               const std::function<bool()> &cancelled)
{
    if (column < 0 || column >= ColumnCount) {
        return std::nullopt;
    }
    // Folded once per row: comparing folded texts is what a comparison ignoring case does
    // character by character, without folding a text again at every comparison.
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (RecordingRow &row : rows) {
        // The callback is asked at the first row and then every 256 rows (keys.size() 0, 256, 512,
        // …).
        if (cancelled && (keys.size() & 255) == 0 && cancelled()) {
            return std::nullopt;
        }
        if (column == StartColumn && row.lengthSeconds == RecordingRow::kLengthUnknown) {
            row.lengthSeconds = row.length();
        }
        keys.push_back(textOf(row, column).toCaseFolded());
    }
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::size_t compared = 0;
    try {
        // The sort is stable, so rows with equal folded texts keep their current order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (cancelled && (++compared & 4095) == 0 && cancelled()) {
                // The exception is the only way out of std::stable_sort; it is caught just below
                // and turned into nullopt.
                throw SortCancelled{};
            }
            return keys[std::size_t(a)] < keys[std::size_t(b)];
        });
    } catch (const SortCancelled &) {
        return std::nullopt;
    }
    return order;
}

bool SearchResultModel::applyOrder(quint64 generation, std::vector<RecordingRow> rows,
                                   const std::vector<int> &order)
{
    // The order is refused when the model changed after the rows were copied (a different
    // generation) or when the sizes disagree, so a stale order never reorders newer rows.
    if (generation != m_generation || rows.size() != m_rows.size() ||
        order.size() != m_rows.size()) {
        return false;
    }
    ++m_generation;
    beginResetModel();
    std::vector<RecordingRow> sorted;
    sorted.reserve(rows.size());
    // The sorted rows are built from the rows passed in, with any lengths filled during the sort,
    // not from m_rows.
    for (const int from : order) {
        sorted.push_back(std::move(rows[static_cast<std::size_t>(from)]));
    }
    m_rows = std::move(sorted);
    endResetModel();
    return true;
}
