// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingSearch.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <vector>

// The rows of the recording search: camera number, full path, start and end, coloured by the
// alert flags of the file name. Texts are formatted, and a recording's length read from its file,
// when a view first asks for them, so a result of many thousand rows is taken in at once and only
// the rows on screen cost a file read. Sorting by a column needs every row's text (and, for the
// start, every length): sortedOrder works that out on a copy of the rows on any thread, and
// applyOrder puts it in place if the rows have not changed meanwhile.
class SearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CameraColumn = 0, PathColumn, StartColumn, EndColumn, ColumnCount };

    explicit SearchResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Writes the header texts again (after the language file changed).
    void showFieldTitle();
    void clear();
    void appendRows(std::vector<RecordingRow> rows);
    void removeRowAt(int row);
    // Sorts every row by the column's text, ascending, ignoring case (the date columns
    // therefore sort in the text order of the system date format), here and now.
    void sortByColumnText(int column);

    // What a sort works on: the rows as they are, and their generation, which changes with
    // every change of the rows.
    std::vector<RecordingRow> rows() const { return m_rows; }
    quint64 generation() const { return m_generation; }
    // The order of rows (indices into them) by the column's text, reading into rows the lengths
    // it needs. Any thread; nothing once cancelled answers true.
    static std::optional<std::vector<int>> sortedOrder(std::vector<RecordingRow> &rows, int column,
                                                       const std::function<bool()> &cancelled);
    // Puts the rows sortedOrder arranged in that order, when the model's rows are still those
    // of generation; false (nothing changed) otherwise.
    bool applyOrder(quint64 generation, std::vector<RecordingRow> rows,
                    const std::vector<int> &order);

    // The row with its length read.
    const RecordingRow &rowAt(int row) const;
    QString text(int row, int column) const;
    // A row's text in a column, the length read if not known yet. Any thread.
    static QString textOf(const RecordingRow &row, int column);

    // The background of a row's path and time cells for its alert flags.
    static QColor alertColour(qint32 flags);

private:
    // Lengths are filled in as rows are shown.
    mutable std::vector<RecordingRow> m_rows;
    quint64 m_generation = 0;
    QStringList m_titles;
};
