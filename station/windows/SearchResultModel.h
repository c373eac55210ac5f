// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingSearch.h"

#include <QAbstractTableModel>

#include <vector>

// The rows of the recording search: camera number, full path, start and end, coloured by the
// alert flags of the file name. Texts are formatted, and a recording's length read from its file,
// when a view first asks for them, so a result of many thousand rows is taken in at once and only
// the rows on screen cost a file read. Sorting by a column reads every length it needs.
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
    // therefore sort in the text order of the system date format).
    void sortByColumnText(int column);

    // The row with its length read.
    const RecordingRow &rowAt(int row) const;
    QString text(int row, int column) const;

    // The background of a row's path and time cells for its alert flags.
    static QColor alertColour(qint32 flags);

private:
    // Lengths are filled in as rows are shown.
    mutable std::vector<RecordingRow> m_rows;
    QStringList m_titles;
};
