// SPDX-License-Identifier: MIT
#include "RecordingFileList.h"

#include "BackgroundJob.h"
#include "RecordingSearch.h"

#include <QStringListModel>

RecordingFileList::RecordingFileList(const QString &pattern, QWidget *parent)
    : QListView(parent), m_pattern(pattern)
{
    m_model = new QStringListModel(this);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    m_job = new BackgroundJob(this);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { emit selectedNameChanged(selectedName()); });
    connect(this, &QListView::doubleClicked, this, [this] {
        if (selectedIndex() >= 0) {
            emit fileActivated(selectedPath());
        }
    });
}

void RecordingFileList::setFolder(const QString &folder)
{
    m_folder = folder;
    m_model->setStringList({});
    refresh();
}

void RecordingFileList::refresh()
{
    const QString folder = m_folder;
    const QString pattern = m_pattern;
    const QString keep = selectedName();
    m_job->start([this, folder, pattern, keep](BackgroundJob::Context &context) {
        QStringList names = RecordingSearch::listFolder(folder, pattern);
        context.post([this, names = std::move(names), keep] { show(names, keep); });
    });
}

void RecordingFileList::show(const QStringList &names, const QString &keep)
{
    m_model->setStringList(names);
    const int kept = keep.isEmpty() ? -1 : static_cast<int>(names.indexOf(keep));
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
    const QString name = selectedName();
    return name.isEmpty() ? QString() : m_folder + QLatin1Char('/') + name;
}
