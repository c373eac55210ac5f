// SPDX-License-Identifier: MIT
#include "PlaybackForm.h"

#include "AppEventNS.h"
#include "Authority.h"
#include "BackgroundJob.h"
#include "CalendarDates.h"
#include "CalendarForm.h"
#include "Camera.h"
#include "CameraFO.h"
#include "CameraNS.h"
#include "DesktopOpener.h"
#include "FileSysUtil.h"
#include "GeneralDate.h"
#include "LangStrNS.h"
#include "RecordingDetails.h"
#include "RecordingFileList.h"
#include "RecordingLength.h"
#include "RecordingOwner.h"
#include "RecordingSearch.h"
#include "SearchResultModel.h"
#include "StationDialogs.h"
#include "TextFit.h"
#include "TimelinePage.h"
#include "TwipRect.h"
#include "ViewerAreaPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace
{
// Geometry in twips; controls of a tab are relative to the tab control.
constexpr QSize kSizeTwips(9510, 6840);
// The tab control is placed in window coordinates. Controls inside a tab go through label, button
// and place, which shift them up by the tab bar.
constexpr TwipRect kTabs{0, 0, 7935, 6780};
constexpr TwipRect kCombo{8040, 0, 1455, 315};
constexpr TwipRect kCloseBtn{8640, 6600, 855, 255};
// The video tab's labels for camera, alerts, start time and length, in the order of m_vLbl's
// indices.
constexpr TwipRect kVideoLabels[] = {
    {120, 480, 1695, 255}, {120, 720, 5655, 255}, {120, 960, 5655, 255}, {120, 1200, 1695, 255}};
constexpr TwipRect kVideoList{120, 1560, 6735, 4965};
constexpr TwipRect kVideoPlayBtn{6960, 1560, 855, 255};
constexpr TwipRect kVideoDelBtn{6960, 1920, 855, 255};
constexpr TwipRect kSnapshotLabels[] = {
    {120, 480, 1695, 255}, {120, 720, 5655, 255}, {120, 960, 5655, 255}};
constexpr TwipRect kSnapshotList{120, 1320, 6735, 5355};
constexpr TwipRect kSnapshotShowBtn{6960, 1320, 855, 255};
constexpr TwipRect kSnapshotDelBtn{6960, 1680, 855, 255};
constexpr TwipRect kSearchLabels[] = {{120, 480, 975, 255}, {120, 840, 975, 255}};
constexpr TwipRect kStartTimeBtn{1080, 450, 2295, 255};
constexpr TwipRect kEndTimeBtn{1080, 810, 2295, 255};
constexpr TwipRect kSearchBtn{5040, 840, 855, 255};
constexpr TwipRect kSearchPlayBtn{6000, 840, 855, 255};
constexpr TwipRect kSearchDelBtn{6960, 840, 855, 255};
constexpr TwipRect kGrid{120, 1200, 7695, 5415};
// buildSearchTab gives the path column the grid width less the other three. For example, 7695 -
// 900 - 2400 - 2400 = 1995 twips.
constexpr int kGridColumnTwips[] = {900, 0, 2400, 2400}; // column 1 takes the rest

// Short texts and messages.
constexpr qint16 kCameraText = 1;
// These are numbers of short texts in the language file, read through LangStrNS::getString.
constexpr qint16 kAllCamerasText = 45;
constexpr qint16 kTimelineText = 120;
// These are message numbers, passed to StationDialogs and LangStrNS::getMessage.
constexpr qint16 kSelectItemMessage = 8;
constexpr qint16 kDeleteQuestion = 21;
constexpr qint16 kVideoFolderMissing = 30;
constexpr qint16 kSnapshotFolderMissing = 31;

// The tab pages start below their tab bar; the design measures from the control's top.
constexpr int kTabBarTwips = 300;

// The design rectangle is moved up by the tab bar's height in pixels. Controls placed directly on
// the window pass a shift of 0.
QLabel *label(QWidget *parent, const TwipRect &rect, int tabBarShift = kTabBarTwips)
{
    auto *l = new QLabel(parent);
    QRect r = rect.toPixels();
    r.translate(0, -tabBarShift / TwipRect::kTwipsPerPixel);
    l->setGeometry(r);
    return l;
}

// The object name is set here, so PlaybackForm::button(name) can find the button later with
// findChild.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const TwipRect &rect,
                    int tabBarShift = kTabBarTwips)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    QRect r = rect.toPixels();
    r.translate(0, -tabBarShift / TwipRect::kTwipsPerPixel);
    b->setGeometry(r);
    return b;
}

// Unlike label and button, this always applies the tab bar shift. It is used only for the lists
// and the grid inside tabs.
void place(QWidget *widget, const TwipRect &rect)
{
    QRect r = rect.toPixels();
    r.translate(0, -kTabBarTwips / TwipRect::kTwipsPerPixel);
    widget->setGeometry(r);
}

// Search rows the window thread takes in at a time.
constexpr std::size_t kRowsPerBlock = 2000;

// A camera's number and video folder, copied out so the search worker reads these values instead
// of the camera objects.
struct CameraFolder {
    qint16 num = 0;
    QString folder;
};

// Hands one camera's rows to the model in blocks, so that the window thread takes in a few
// thousand rows at a time and keeps answering between them.
void postInBlocks(BackgroundJob::Context &context, SearchResultModel *model,
                  std::vector<RecordingRow> rows)
{
    // For example, 4500 rows make three posts: rows 0 to 2000, 2000 to 4000 and 4000 to 4500. The
    // move iterators hand the rows' contents on, leaving rows emptied.
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerBlock) {
        const auto from = rows.begin() + std::ptrdiff_t(first);
        const auto to = rows.begin() + std::ptrdiff_t(std::min(rows.size(), first + kRowsPerBlock));
        std::vector<RecordingRow> block(std::make_move_iterator(from), std::make_move_iterator(to));
        context.post(
            [model, block = std::move(block)]() mutable { model->appendRows(std::move(block)); });
    }
}
} // namespace

// Start and end time both begin at the moment the form is created. The fixed-size hint goes with
// the setFixedSize below.
PlaybackForm::PlaybackForm(QWidget *parent, EventHandler onEvent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint),
      m_startTime(CalendarDates::now()), m_endTime(m_startTime), m_onEvent(std::move(onEvent))
{
    setObjectName(QStringLiteral("PlaybackForm"));
    setWindowTitle(QStringLiteral("Playback"));
    setFixedSize(TwipRect::sizeToPixels(kSizeTwips.width(), kSizeTwips.height()));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setGeometry(kTabs.toPixels());
    // The pages are created without a parent. addTab makes them children of the tab widget.
    auto *videoTab = new QWidget;
    auto *snapshotTab = new QWidget;
    auto *searchTab = new QWidget;
    m_tabs->addTab(videoTab, QStringLiteral("Video List"));
    m_tabs->addTab(snapshotTab, QStringLiteral("Snapshot List"));
    m_tabs->addTab(searchTab, QStringLiteral("Video Search"));
    // buildSearchTab creates the model and both jobs. applyCaptions and the destructor use them,
    // so the tabs must be built before either runs.
    buildVideoTab(videoTab);
    buildSnapshotTab(snapshotTab);
    buildSearchTab(searchTab);
    // Beside the design's three tabs; its page lays itself out.
    m_timeline = new TimelinePage;
    m_tabs->addTab(m_timeline, QStringLiteral("Timeline"));

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setGeometry(kCombo.toPixels());

    // The close button sits on the window itself, so its shift is 0. It starts hidden, and a click
    // only hides the form.
    m_closeBtn = ::button(this, "Command1", QStringLiteral("Close"), kCloseBtn, 0);
    m_closeBtn->hide();
    connect(m_closeBtn, &QPushButton::clicked, this, &QWidget::hide);

    // Here the combo is still empty (its index -1 becomes 0) and the first tab is current, so no
    // all-cameras entry is added.
    applyCaptions();
    // Sizes are grown after the captions are set, so they fit the texts actually shown.
    TextFit::growToText(this);
    // Placed now, and again by its frame once the window manager has given it one.
    (new ViewerAreaPlacement(this))->place();
    setStartTime(m_startTime);
    setEndTime(m_endTime);
    // The first tab is chosen before currentChanged is connected, so onTabChanged does not run
    // during construction.
    m_tabs->setCurrentIndex(VideoListTab);
    connect(m_tabs, &QTabWidget::currentChanged, this, &PlaybackForm::onTabChanged);
    connect(m_combo, &QComboBox::activated, this, &PlaybackForm::onCameraChosen);
    // The form opens on the first camera, reading its video and snapshot folders.
    changeCamera(0);
}

// Both workers are cancelled in the destructor body, before the base destructor deletes the model
// and the jobs themselves.
PlaybackForm::~PlaybackForm()
{
    m_sortJob->cancel();
    m_searchJob->cancel();
}

void PlaybackForm::buildVideoTab(QWidget *tab)
{
    // The labels are named vLbl1 to vLbl4, one higher than their index in m_vLbl.
    for (int i = 0; i < 4; ++i) {
        m_vLbl[i] = label(tab, kVideoLabels[i]);
        m_vLbl[i]->setObjectName(QStringLiteral("vLbl%1").arg(i + 1));
    }
    m_vLbl[0]->setText(QStringLiteral("Camera"));
    m_vLbl[1]->setText(QStringLiteral("Alerts"));
    m_vLbl[2]->setText(QStringLiteral("Start Time"));
    m_vLbl[3]->setText(QStringLiteral("Length"));
    m_videoList = new RecordingFileList(QString::fromLatin1(CameraFO::kVideoWildcard), tab);
    m_videoList->setObjectName(QStringLiteral("vFile1"));
    place(m_videoList, kVideoList);
    m_vPlayBtn = ::button(tab, "vBtn1", QStringLiteral("Play"), kVideoPlayBtn);
    m_vDelBtn = ::button(tab, "vBtn2", QStringLiteral("Delete"), kVideoDelBtn);

    connect(m_videoList, &RecordingFileList::selectedNameChanged, this,
            &PlaybackForm::showVideoDetails);
    // Activating a file plays it at once. The Play button plays only when an entry is selected.
    connect(m_videoList, &RecordingFileList::fileActivated, this,
            [](const QString &path) { playVideo(path); });
    connect(m_vPlayBtn, &QPushButton::clicked, this, [this] {
        if (m_videoList->selectedIndex() >= 0) {
            playVideo(m_videoList->selectedPath());
        }
    });
    // Deleting from either list goes through the same rights check and question.
    connect(m_vDelBtn, &QPushButton::clicked, this, [this] { deleteListedFile(m_videoList); });
}

void PlaybackForm::buildSnapshotTab(QWidget *tab)
{
    for (int i = 0; i < 3; ++i) {
        m_sLbl[i] = label(tab, kSnapshotLabels[i]);
        m_sLbl[i]->setObjectName(QStringLiteral("sLbl%1").arg(i + 1));
    }
    m_sLbl[0]->setText(QStringLiteral("Camera"));
    m_sLbl[1]->setText(QStringLiteral("Alerts"));
    m_sLbl[2]->setText(QStringLiteral("Time"));
    m_snapshotList = new RecordingFileList(QStringLiteral("*.jpg"), tab);
    m_snapshotList->setObjectName(QStringLiteral("sFile1"));
    place(m_snapshotList, kSnapshotList);
    m_sShowBtn = ::button(tab, "sBtn1", QStringLiteral("Show"), kSnapshotShowBtn);
    m_sDelBtn = ::button(tab, "sBtn2", QStringLiteral("Delete"), kSnapshotDelBtn);

    // An empty path, with nothing selected, is ignored.
    const auto showSnapshot = [](const QString &path) {
        if (!path.isEmpty()) {
            DesktopOpener::open(QUrl::fromLocalFile(path));
        }
    };
    connect(m_snapshotList, &RecordingFileList::selectedNameChanged, this,
            &PlaybackForm::showSnapshotDetails);
    connect(m_snapshotList, &RecordingFileList::fileActivated, this, showSnapshot);
    connect(m_sShowBtn, &QPushButton::clicked, this,
            [this, showSnapshot] { showSnapshot(m_snapshotList->selectedPath()); });
    connect(m_sDelBtn, &QPushButton::clicked, this, [this] { deleteListedFile(m_snapshotList); });
}

void PlaybackForm::buildSearchTab(QWidget *tab)
{
    for (int i = 0; i < 2; ++i) {
        m_vsLbl[i] = label(tab, kSearchLabels[i]);
        m_vsLbl[i]->setObjectName(QStringLiteral("vsLbl%1").arg(i + 1));
    }
    m_vsLbl[0]->setText(QStringLiteral("Start Time"));
    m_vsLbl[1]->setText(QStringLiteral("End Time"));
    m_startTimeBtn = ::button(tab, "vsStartTimeBtn", QString(), kStartTimeBtn);
    m_endTimeBtn = ::button(tab, "vsEndTimeBtn", QString(), kEndTimeBtn);
    m_searchBtn = ::button(tab, "vsSearchBtn", QStringLiteral("Search"), kSearchBtn);
    m_searchPlayBtn = ::button(tab, "vsPlayBtn", QStringLiteral("Play"), kSearchPlayBtn);
    m_searchDelBtn = ::button(tab, "vsDelBtn", QStringLiteral("Delete"), kSearchDelBtn);

    // The model belongs to the form, not the grid. The search and sort jobs hold its pointer.
    m_model = new SearchResultModel(this);
    m_grid = new QTableView(tab);
    m_grid->setObjectName(QStringLiteral("vsVideoList"));
    place(m_grid, kGrid);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // A path cut into two lines loses its file name: one line, elided in the middle so the
    // name of the file stays in sight, the whole path as the cell's tool tip.
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideMiddle);
    // Rows of one height: the view then never measures the many thousand rows of a result.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    // The path column takes whatever width the other three leave, as in the example at
    // kGridColumnTwips.
    const int gridTwips = kGrid.width;
    for (int column = 0; column < SearchResultModel::ColumnCount; ++column) {
        const int twips =
            column == SearchResultModel::PathColumn
                ? gridTwips - kGridColumnTwips[0] - kGridColumnTwips[2] - kGridColumnTwips[3]
                : kGridColumnTwips[column];
        m_grid->setColumnWidth(column, twips / TwipRect::kTwipsPerPixel);
    }
    m_searchJob = new BackgroundJob(this);
    m_sortJob = new BackgroundJob(this);
    // A column clicked during the search was only recorded. The sort runs here, once every row is
    // in.
    connect(m_searchJob, &BackgroundJob::finished, this, [this] {
        // A header clicked while rows were still arriving sorts them all.
        if (m_sortColumn >= 0) {
            sortByColumn(m_sortColumn);
        }
        emit searchFinished();
    });
    // A successful sort resets m_sortColumn to -1. A sort still pending, or retried after a
    // removed row, emits nothing here.
    connect(m_sortJob, &BackgroundJob::finished, this, [this] {
        if (m_sortColumn < 0) {
            emit sortFinished();
        }
    });

    // Any header click sorts, including one during a search, which only records the column until
    // the search ends.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The selected row number would name another recording once the rows are in order.
        m_grid->clearSelection();
        sortByColumn(column);
    });
    connect(m_startTimeBtn, &QPushButton::clicked, this, [this] { openCalendar(m_startTimeBtn); });
    connect(m_endTimeBtn, &QPushButton::clicked, this, [this] { openCalendar(m_endTimeBtn); });
    connect(m_searchBtn, &QPushButton::clicked, this, &PlaybackForm::search);
    connect(m_searchPlayBtn, &QPushButton::clicked, this, &PlaybackForm::playSearchSelection);
    connect(m_searchDelBtn, &QPushButton::clicked, this, &PlaybackForm::deleteSearchRow);
}

void PlaybackForm::applyCaptions()
{
    // The selection is kept across the rebuild when still in range. For example, keeping index 4
    // with four cameras on a tab other than the search tab falls back to 0.
    const int keep = m_combo->currentIndex();
    m_combo->clear();
    for (int i = 0; i < CameraNS::count(); ++i) {
        m_combo->addItem(LangStrNS::getString(kCameraText) + QLatin1Char(' ') +
                         QString::number(i + 1));
    }
    // The all-cameras entry exists only on the search tab. Its index equals CameraNS::count(),
    // which search relies on.
    if (m_tabs->currentIndex() == VideoSearchTab) {
        m_combo->addItem(LangStrNS::getString(kAllCamerasText));
    }
    m_combo->setCurrentIndex(keep >= 0 && keep < m_combo->count() ? keep : 0);
    // The grid's column titles are refreshed with the other captions.
    m_model->showFieldTitle();
    // A language file older than the timeline has no text for it.
    const QString timeline = LangStrNS::getString(kTimelineText);
    m_tabs->setTabText(TimelineTab, timeline.isEmpty() ? QStringLiteral("Timeline") : timeline);
}

QLabel *PlaybackForm::videoLabel(int index) const
{
    // An index outside 0 to 3 gives nullptr.
    return index >= 0 && index < 4 ? m_vLbl[index] : nullptr;
}

QLabel *PlaybackForm::snapshotLabel(int index) const
{
    return index >= 0 && index < 3 ? m_sLbl[index] : nullptr;
}

QPushButton *PlaybackForm::button(const QString &name) const
{
    // Finds a button by the object name given in ::button, such as "vsSearchBtn", at any depth.
    return findChild<QPushButton *>(name);
}

CalendarForm *PlaybackForm::calendarForm() const
{
    return m_calendar;
}

bool PlaybackForm::isSearching() const
{
    return m_searchJob->isRunning();
}

bool PlaybackForm::isSorting() const
{
    // isSorting is true from a header click until an order is applied, including the time spent
    // waiting for a search.
    return m_sortColumn >= 0;
}

// Play and Delete act on the row selected in the grid as it stands: a new search, a sort and a
// removed row all leave nothing selected, so no button reaches a row nobody chose (or a file
// that is no longer listed).
int PlaybackForm::selectedSearchRow() const
{
    // The grid allows one selected row at most, so the first selected row is the only one.
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

QString PlaybackForm::selectedSearchPath() const
{
    const int row = selectedSearchRow();
    // Nothing selected gives an empty path. playSearchSelection treats that as no choice.
    return row < 0 ? QString() : m_model->text(row, SearchResultModel::PathColumn);
}

void PlaybackForm::sortByColumn(int column)
{
    // An out-of-range column leaves any pending sort as it was.
    if (column < 0 || column >= SearchResultModel::ColumnCount) {
        return;
    }
    // The column is recorded before the search check, so the search's finished handler finds it.
    m_sortColumn = column;
    if (m_searchJob->isRunning()) {
        return; // sorted once every row is in
    }
    // The texts of every row, and for the start column every length, are worked out on a copy
    // of the rows off the window thread: a large result would otherwise freeze the window.
    std::vector<RecordingRow> rows = m_model->rows();
    // The generation lets applyOrder refuse an order computed for rows that have changed since.
    const quint64 generation = m_model->generation();
    SearchResultModel *model = m_model;
    m_sortJob->start([this, rows = std::move(rows), generation, model,
                      column](BackgroundJob::Context &context) mutable {
        // A cancelled sort yields nullopt, and nothing is posted back.
        std::optional<std::vector<int>> order = SearchResultModel::sortedOrder(
            rows, column, [&context] { return context.cancelled(); });
        if (!order) {
            return;
        }
        context.post([this, model, generation, column, rows = std::move(rows),
                      order = std::move(*order)]() mutable {
            // On success, m_sortColumn returns to -1, which isSorting and the sort job's finished
            // handler read. Otherwise the retry is queued, so it starts from the event loop rather
            // than inside this answer.
            if (model->applyOrder(generation, std::move(rows), order)) {
                m_sortColumn = -1;
            } else {
                // A row was removed meanwhile: sort what is there now.
                QMetaObject::invokeMethod(
                    this, [this, column] { sortByColumn(column); }, Qt::QueuedConnection);
            }
        });
    });
}

void PlaybackForm::setStartTime(const QDateTime &value)
{
    m_startTime = value;
    m_startTimeBtn->setText(GeneralDate::toText(value));
    // Focus goes back to the camera combo after each date is set.
    m_combo->setFocus();
}

void PlaybackForm::setEndTime(const QDateTime &value)
{
    m_endTime = value;
    m_endTimeBtn->setText(GeneralDate::toText(value));
    m_combo->setFocus();
}

bool PlaybackForm::event(QEvent *event)
{
    // Each time the window is activated, both file lists are read again. The timeline is reloaded
    // only when its tab is showing.
    if (event->type() == QEvent::WindowActivate) {
        m_videoList->refresh();
        m_snapshotList->refresh();
        if (m_tabs->currentIndex() == TimelineTab) {
            m_timeline->reload();
        }
    }
    return QWidget::event(event);
}

QString PlaybackForm::folderFor(int cuid, bool video)
{
    // An unknown camera gives an empty folder. changeCamera then only refreshes the lists instead
    // of switching their owner.
    Camera *camera = CameraNS::getCamera(cuid);
    if (camera == nullptr) {
        return {};
    }
    const QString folder = video ? camera->VideoPath() : camera->SnapshotPath();
    // A folder on a drive that is not valid is logged as an event, and the camera's default folder
    // is used instead.
    if (FileSysUtil::isValidDrive(folder)) {
        return folder;
    }
    const qint16 message = video ? kVideoFolderMissing : kSnapshotFolderMissing;
    const std::shared_ptr<AppEvent> event =
        AppEventNS::addEvent(LangStrNS::getMessage(message) + QStringLiteral(" (Camera: ") +
                             QString::number(camera->Num()) + QLatin1Char(')'));
    // No event is passed on when none was made or when the form has no handler.
    if (event && m_onEvent) {
        m_onEvent(event);
    }
    return video ? CameraNS::defaultVideoPath(*camera) : CameraNS::defaultSnapshotPath(*camera);
}

void PlaybackForm::changeCamera(int cuid)
{
    const auto showIn = [](RecordingFileList *list, const RecordingOwner &owner) {
        // The first entry is selected, which shows its details, once the folder is read.
        connect(
            list, &RecordingFileList::listed, list,
            [list] {
                // The single-shot connection selects the first entry only on the first listing
                // after this camera change, not on later refreshes.
                if (list->count() > 0) {
                    list->selectIndex(0);
                }
            },
            Qt::SingleShotConnection);
        // Cameras may share a folder; each still has sub-folders of its own.
        if (!owner.folder.isEmpty() &&
            (owner.folder != list->folder() || owner.key != list->ownerKey())) {
            // A new folder or a new owner key switches the list. Otherwise the same owner's folder
            // is only read again.
            list->setOwner(owner);
        } else {
            list->refresh();
        }
    };
    // cuid counts from 0 and camera numbers from 1, so index 0 shows camera 1's recordings.
    const int num = cuid + 1;
    showIn(m_videoList, RecordingOwner::videosOf(num, folderFor(cuid, true)));
    showIn(m_snapshotList, RecordingOwner::snapshotsOf(num, folderFor(cuid, false)));
}

void PlaybackForm::onCameraChosen(int index)
{
    // The all-cameras entry, at index count, is ignored, and the lists keep the previous camera.
    if (index >= 0 && index < CameraNS::count()) {
        changeCamera(index);
    }
}

void PlaybackForm::onTabChanged(int index)
{
    if (index == TimelineTab) {
        m_timeline->reload();
    }
    if (index == VideoSearchTab) {
        // The all-cameras entry is added only when it is not already there.
        if (m_combo->count() <= CameraNS::count()) {
            m_combo->addItem(LangStrNS::getString(kAllCamerasText));
        }
        return;
    }
    // When leaving the search tab, the extra entry is removed. If it was selected, or the first
    // camera is current, the form goes back to camera 1 and reloads its lists. For example, with
    // four cameras and index 4 chosen, it falls to index 0.
    bool removedSelection = false;
    if (m_combo->count() > CameraNS::count()) {
        removedSelection = m_combo->currentIndex() == m_combo->count() - 1;
        m_combo->removeItem(m_combo->count() - 1);
    }
    if (removedSelection || m_combo->currentIndex() <= 0) {
        m_combo->setCurrentIndex(0);
        changeCamera(0);
    }
}

void PlaybackForm::showVideoDetails(const QString &name)
{
    if (name.isEmpty()) {
        return;
    }
    // Reading a recording's length reads the file, so the wait cursor is shown. Every path past
    // the empty-name check restores it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_vLbl[3]->setText(
        RecordingDetails::lengthText(RecordingLength::seconds(m_videoList->selectedPath())));
    // A name that does not parse leaves the camera, alerts and time labels as they were, while the
    // length is still updated.
    if (const auto parsed = CameraFO::parseVideoFileName(name)) {
        m_vLbl[0]->setText(RecordingDetails::cameraText(*parsed));
        m_vLbl[1]->setText(RecordingDetails::alertsText(parsed->flags));
        m_vLbl[2]->setText(RecordingDetails::timeText(*parsed));
    }
    QApplication::restoreOverrideCursor();
}

void PlaybackForm::showSnapshotDetails(const QString &name)
{
    if (name.isEmpty()) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (const auto parsed = CameraFO::parseSnapshotFileName(name)) {
        m_sLbl[0]->setText(RecordingDetails::cameraText(*parsed));
        m_sLbl[1]->setText(RecordingDetails::alertsText(parsed->flags));
        m_sLbl[2]->setText(RecordingDetails::timeText(*parsed));
    }
    QApplication::restoreOverrideCursor();
}

void PlaybackForm::deleteListedFile(RecordingFileList *list)
{
    const UserNS::UserPtr user = Authority::currentUser();
    // With no user, no configuration right or no selection, nothing happens and no message is
    // shown.
    if (!user || !user->Authority().canConfigure() || list->selectedIndex() < 0) {
        return;
    }
    // The path is taken before the question, so the file deleted is the one selected when Delete
    // was clicked.
    const QString path = list->selectedPath();
    if (!StationDialogs::instance().askYesNo(this, kDeleteQuestion)) {
        return;
    }
    // The result of the removal is not checked. The refresh then shows what is actually in the
    // folder.
    QFile::remove(path);
    list->refresh();
}

bool PlaybackForm::playVideo(const QString &path)
{
    // Returns the opener's result. The callers in this form ignore it.
    return DesktopOpener::open(QUrl::fromLocalFile(path));
}

void PlaybackForm::search()
{
    const int index = m_combo->currentIndex();
    std::vector<CameraFolder> cameras;
    // An index within the cameras searches that one camera, and index count searches all of them.
    // Any other index, such as -1, does nothing.
    if (index >= 0 && index < CameraNS::count()) {
        if (Camera *camera = CameraNS::getCamera(index)) {
            cameras.push_back({camera->Num(), camera->VideoPath()});
        }
    } else if (index == CameraNS::count()) {
        for (int i = 0; i < CameraNS::count(); ++i) {
            if (Camera *camera = CameraNS::getCamera(i)) {
                cameras.push_back({camera->Num(), camera->VideoPath()});
            }
        }
    } else {
        return;
    }
    // A new search drops any sort in progress, any pending sort column and every old row before
    // new rows arrive.
    m_sortJob->cancel();
    m_sortColumn = -1;
    m_model->clear();
    // The times and the model pointer are copied into the worker, which reads no member of the
    // form.
    const QDateTime start = m_startTime;
    const QDateTime end = m_endTime;
    SearchResultModel *model = m_model;
    m_searchJob->start([cameras, start, end, model](BackgroundJob::Context &context) {
        // Two threads list the folders, each taking the next camera; rows are handed over in
        // camera order as soon as every camera before them is done.
        std::mutex mutex;
        // There is one slot per camera, and an empty slot means that camera is not finished yet.
        std::vector<std::optional<std::vector<RecordingRow>>> found(cameras.size());
        std::atomic<std::size_t> next{0};
        const auto cancelled = [&context] { return context.cancelled(); };
        const auto searchCameras = [&] {
            // The atomic counter hands each camera index to exactly one thread. For example, with
            // three cameras this thread takes 0, the helper takes 1, and whichever finishes first
            // takes 2.
            for (std::size_t i = next++; i < cameras.size() && !cancelled(); i = next++) {
                // Lengths are read as rows come into view: reading every header of a large
                // result up front would cost a file read per recording before anything shows.
                std::vector<RecordingRow> rows = RecordingSearch::searchVideos(
                    cameras[i].folder, cameras[i].num, start, end, cancelled, false);
                const std::lock_guard lock(mutex);
                found[i] = std::move(rows);
            }
        };
        std::size_t handedOver = 0;
        const auto handOverReady = [&] {
            const std::lock_guard lock(mutex);
            // Only an unbroken run of finished cameras from the front is handed over. For example,
            // if camera 1 is done before camera 0, both are posted together once camera 0
            // finishes.
            for (; handedOver < found.size() && found[handedOver]; ++handedOver) {
                postInBlocks(context, model, std::move(*found[handedOver]));
                // The slot is emptied, but handedOver has already moved past it, so it is never
                // looked at again.
                found[handedOver].reset();
            }
        };
        std::thread helper;
        try {
            // If no second thread can be created, std::thread throws std::system_error, and this
            // thread lists every folder itself.
            helper = std::thread(searchCameras);
        } catch (const std::system_error &) {
            // No second thread to be had: this one lists every folder.
        }
        for (std::size_t i = next++; i < cameras.size() && !cancelled(); i = next++) {
            std::vector<RecordingRow> rows = RecordingSearch::searchVideos(
                cameras[i].folder, cameras[i].num, start, end, cancelled, false);
            {
                const std::lock_guard lock(mutex);
                found[i] = std::move(rows);
            }
            handOverReady();
        }
        // The helper is joined first, so its results are in the slots before the last hand-over.
        if (helper.joinable()) {
            helper.join();
        }
        // The last pass posts cameras the helper finished after this thread's final hand-over. It
        // is skipped after a cancel.
        if (!cancelled()) {
            handOverReady();
        }
    });
}

void PlaybackForm::playSearchSelection()
{
    const QString path = selectedSearchPath();
    // With no row selected, the user is told to select one and nothing is played.
    if (path.isEmpty()) {
        StationDialogs::instance().showInfo(this, kSelectItemMessage);
        return;
    }
    playVideo(path);
}

void PlaybackForm::deleteSearchRow()
{
    const int row = selectedSearchRow();
    // With no row selected, the user is told to select one before any question is asked.
    if (row < 0) {
        StationDialogs::instance().showInfo(this, kSelectItemMessage);
        return;
    }
    // Answering no leaves the row in place.
    if (!StationDialogs::instance().askYesNo(this, kDeleteQuestion)) {
        return;
    }
    // A sort that finished while the question was open has put other rows in place and left
    // none selected; rows that came in meanwhile were only added at the end.
    if (const int still = selectedSearchRow(); still >= 0) {
        // Only the row goes; the recording stays on disk.
        m_model->removeRowAt(still);
        // The grid moves the selection on to the next row by itself: a second Delete must not
        // take a row nobody chose.
        m_grid->clearSelection();
    }
}

void PlaybackForm::openCalendar(QObject *requester)
{
    // The calendar is made once, on first use, and connected once. Later opens reuse it.
    if (m_calendar == nullptr) {
        m_calendar = new CalendarForm(this);
        connect(m_calendar, &CalendarForm::picked, this,
                [this](QObject *from, const QDateTime &value) {
                    // A date from any requester other than the start button is taken as the end
                    // time.
                    if (from == m_startTimeBtn) {
                        setStartTime(value);
                    } else {
                        setEndTime(value);
                    }
                });
    }
    // The requester comes back in picked's first argument, which decides which time is set.
    m_calendar->showDefault(requester);
}
