// SPDX-License-Identifier: MIT
#pragma once

#include <QListView>

class BackgroundJob;
class QStringListModel;

// A list of the files of one folder whose names match a pattern, sorted by name. The folder is
// read on a worker thread, so a folder of many thousand recordings never holds up the window.
class RecordingFileList : public QListView
{
    Q_OBJECT
public:
    RecordingFileList(const QString &pattern, QWidget *parent = nullptr);

    const QString &folder() const { return m_folder; }
    // Points the list at a folder and reads it.
    void setFolder(const QString &folder);
    // Reads the current folder again; the selected name stays selected while it exists.
    void refresh();

    int count() const;
    int selectedIndex() const;
    void selectIndex(int index);
    // The selected name without folder, "" when nothing is selected.
    QString selectedName() const;
    // Folder, "/", name; "" when nothing is selected.
    QString selectedPath() const;
    bool isListing() const;

signals:
    // The folder has been read and the list shows it.
    void listed();
    void selectedNameChanged(const QString &name);
    void fileActivated(const QString &path);

private:
    void show(const QStringList &names, const QString &keep);

    QString m_pattern;
    QString m_folder;
    QStringListModel *m_model = nullptr;
    BackgroundJob *m_job = nullptr;
};
