// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingOwner.h"

#include <QListView>

class BackgroundJob;
class QStringListModel;

// A list of a camera's files whose names match a pattern, sorted by name: those of its folder
// and of its own prefix sub-folders (RecordingOwner), each shown by its name alone. The folders
// are read on a worker thread, so a folder of many thousand recordings never holds up the
// window.
class RecordingFileList : public QListView
{
    Q_OBJECT
public:
    RecordingFileList(const QString &pattern, QWidget *parent = nullptr);

    const QString &folder() const { return m_owner.folder; }
    // Whose files the list shows (RecordingOwner::key).
    const QString &ownerKey() const { return m_owner.key; }
    // Points the list at the owner's folders and reads them.
    void setOwner(const RecordingOwner &owner);
    // Reads the current folder again; the selected name stays selected while it exists.
    void refresh();

    int count() const;
    int selectedIndex() const;
    void selectIndex(int index);
    // The selected name without folder, "" when nothing is selected.
    QString selectedName() const;
    // Folder, "/", the path below it ("name" or "sub-folder/name"); "" when nothing is selected.
    QString selectedPath() const;
    bool isListing() const;

signals:
    // The folder has been read and the list shows it.
    void listed();
    void selectedNameChanged(const QString &name);
    void fileActivated(const QString &path);

private:
    void show(const QStringList &paths, const QString &keep);

    QString m_pattern;
    RecordingOwner m_owner;
    QStringList m_paths; // below the folder, in the order of the names shown
    QStringListModel *m_model = nullptr;
    BackgroundJob *m_job = nullptr;
};
