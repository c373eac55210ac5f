// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppEvent;
class BackgroundJob;
class CalendarForm;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordingFileList;
class SearchResultModel;
class TimelinePage;

// The window in which the operator finds and opens what the station has recorded: the AVI
// recordings and the JPEG snapshots of one camera, and a search of the recordings of one or all
// cameras by time. It reads recording files only by name and last-write time and never writes
// one; folders are read on worker threads.
class PlaybackForm : public QWidget
{
    Q_OBJECT
public:
    enum Tab { VideoListTab = 0, SnapshotListTab = 1, VideoSearchTab = 2, TimelineTab = 3 };
    // Told of every event the window adds to the station's event list (a camera folder
    // replaced by its default), from the first camera the window shows on.
    using EventHandler = std::function<void(const std::shared_ptr<AppEvent> &event)>;

    explicit PlaybackForm(QWidget *parent = nullptr, EventHandler onEvent = {});
    ~PlaybackForm() override;

    QDateTime StartTime() const { return m_startTime; }
    QDateTime EndTime() const { return m_endTime; }
    // Also write the value into the caption of its time button.
    void setStartTime(const QDateTime &value);
    void setEndTime(const QDateTime &value);

    // Writes every caption, the camera selector and the grid header.
    void applyCaptions();
    // Points the two file lists at the camera's folders.
    void changeCamera(int cuid);
    // Starts the search of the selected camera, or of every camera for the all-cameras item.
    void search();
    // Asks the desktop to open the file; true when the request could be made.
    static bool playVideo(const QString &path);

    // For the panel layout and the tests.
    QTabWidget *tabs() const { return m_tabs; }
    QComboBox *cameraSelector() const { return m_combo; }
    RecordingFileList *videoList() const { return m_videoList; }
    RecordingFileList *snapshotList() const { return m_snapshotList; }
    QTableView *searchGrid() const { return m_grid; }
    // The timeline of every camera's recordings, with the player below it.
    TimelinePage *timeline() const { return m_timeline; }
    SearchResultModel *searchResult() const { return m_model; }
    QLabel *videoLabel(int index) const;
    QLabel *snapshotLabel(int index) const;
    QPushButton *button(const QString &name) const;
    // The date and time picker, once a time button has opened it.
    CalendarForm *calendarForm() const;
    bool isSearching() const;
    // A header click's sort is being worked out (off the window thread).
    bool isSorting() const;
    // The search row selected in the grid as it is now, and its path; -1 and "" for none.
    QString selectedSearchPath() const;
    int selectedSearchRow() const;

signals:
    void searchFinished();
    void sortFinished();

protected:
    bool event(QEvent *event) override;

private:
    void buildVideoTab(QWidget *tab);
    void buildSnapshotTab(QWidget *tab);
    void buildSearchTab(QWidget *tab);
    void onTabChanged(int index);
    void onCameraChosen(int index);
    void showVideoDetails(const QString &name);
    void showSnapshotDetails(const QString &name);
    void deleteListedFile(RecordingFileList *list);
    void playSearchSelection();
    void deleteSearchRow();
    void openCalendar(QObject *requester);
    void sortByColumn(int column);
    QString folderFor(int cuid, bool video);

    QDateTime m_startTime;
    QDateTime m_endTime;
    EventHandler m_onEvent;

    QTabWidget *m_tabs = nullptr;
    QComboBox *m_combo = nullptr;
    QPushButton *m_closeBtn = nullptr;
    QLabel *m_vLbl[4] = {};
    QLabel *m_sLbl[3] = {};
    RecordingFileList *m_videoList = nullptr;
    RecordingFileList *m_snapshotList = nullptr;
    QPushButton *m_vPlayBtn = nullptr;
    QPushButton *m_vDelBtn = nullptr;
    QPushButton *m_sShowBtn = nullptr;
    QPushButton *m_sDelBtn = nullptr;
    QLabel *m_vsLbl[2] = {};
    QPushButton *m_startTimeBtn = nullptr;
    QPushButton *m_endTimeBtn = nullptr;
    QPushButton *m_searchBtn = nullptr;
    QPushButton *m_searchPlayBtn = nullptr;
    QPushButton *m_searchDelBtn = nullptr;
    QTableView *m_grid = nullptr;
    SearchResultModel *m_model = nullptr;
    TimelinePage *m_timeline = nullptr;
    BackgroundJob *m_searchJob = nullptr;
    BackgroundJob *m_sortJob = nullptr;
    int m_sortColumn = -1; // the column of the header last clicked, until its sort is in place
    QPointer<CalendarForm> m_calendar;
};
