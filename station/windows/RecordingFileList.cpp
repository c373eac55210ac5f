// SPDX-License-Identifier: MIT
#include "RecordingFileList.h"

#include "BackgroundJob.h"
#include "RecordingSearch.h"

#include <QStringListModel>

// The names go to the model, and m_paths keeps the matching paths below the folder in the same
// rows, so one row index finds both.
RecordingFileList::RecordingFileList(const QString &pattern, QWidget *parent)
    : QListView(parent), m_pattern(pattern)
{
    m_model = new QStringListModel(this);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    m_job = new BackgroundJob(this);
    // This fires for mouse and keyboard moves as well as for selectIndex; when selectIndex clears
    // the selection, it also emits the empty name itself.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { emit selectedNameChanged(selectedName()); });
    connect(this, &QListView::doubleClicked, this, [this] {
        // A row can be current without being selected, and then a double click opens nothing.
        if (selectedIndex() >= 0) {
            emit fileActivated(selectedPath());
        }
    });
}

void RecordingFileList::setOwner(const RecordingOwner &owner)
{
    m_owner = owner;
    // This empties the list at once, so the previous owner's names cannot be seen or chosen while
    // the new folders are read; refresh then keeps no name, because none is selected.
    m_paths.clear();
    m_model->setStringList({});
    refresh();
}

void RecordingFileList::refresh()
{
    // These are copies, so the worker reads no member that the window may change while the listing
    // runs.
    const RecordingOwner owner = m_owner;
    const QString pattern = m_pattern;
    const int selected = selectedIndex();
    // The selection is remembered by path and not by row, because the new listing may add or drop
    // names before it.
    const QString keep = selected < 0 ? QString() : m_paths.value(selected);
    m_job->start([this, owner, pattern, keep](BackgroundJob::Context &context) {
        QStringList paths = RecordingSearch::listRecordings(owner, pattern);
        // The listing is not applied by the worker: it goes back through the context's post, and
        // show takes it from there.
        context.post([this, paths = std::move(paths), keep] { show(paths, keep); });
    });
}

void RecordingFileList::show(const QStringList &paths, const QString &keep)
{
    m_paths = paths;
    QStringList names;
    names.reserve(paths.size());
    for (const QString &path : paths) {
        // Only the part after the last slash is shown, so "sub/a.avi" appears as "a.avi"; for a
        // path with no slash, lastIndexOf gives -1 and mid(0) is the whole path.
        names << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    m_model->setStringList(names);
    // indexOf gives -1 when the kept path has gone, and selectIndex turns that into a cleared
    // selection.
    const int kept = keep.isEmpty() ? -1 : static_cast<int>(paths.indexOf(keep));
    selectIndex(kept);
    emit listed();
}

bool RecordingFileList::isListing() const
{
    return m_job->isRunning();
}

int RecordingFileList::count() const
{
    return m_model->rowCount();
}

int RecordingFileList::selectedIndex() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    // A current index counts only while it is also selected, so a cleared selection reads as -1
    // even though a row may still be current.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void RecordingFileList::selectIndex(int index)
{
    if (index < 0 || index >= count()) {
        selectionModel()->clear();
        emit selectedNameChanged(QString());
        return;
    }
    const QModelIndex target = m_model->index(index);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

QString RecordingFileList::selectedName() const
{
    const int index = selectedIndex();
    return index < 0 ? QString() : m_model->index(index).data().toString();
}

QString RecordingFileList::selectedPath() const
{
    const int index = selectedIndex();
    // This checks m_paths as well as the model, so a row beyond the stored paths gives "" and is
    // never read out of range.
    return index < 0 || index >= m_paths.size()
               ? QString()
               : m_owner.folder + QLatin1Char('/') + m_paths.at(index);
}
