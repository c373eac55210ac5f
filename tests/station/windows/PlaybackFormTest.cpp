// SPDX-License-Identifier: MIT
#include "PlaybackForm.h"
#include "AppEventNS.h"
#include "CalendarForm.h"
#include "Camera.h"
#include "DateTimeCtrl.h"
#include "GeneralDate.h"
#include "RecordingFileList.h"
#include "RecordingFixtures.h"
#include "SearchResultModel.h"
#include "WindowsFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace
{

// Every fixture time falls on one fixed day, so the tests vary only the hour and minute; seconds
// are always zero, which matches the zeroed seconds and milliseconds that recordingName writes.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute));
}

// Puts the camera number and flags after the prefix and zero-pads the time fields to two digits.
// For example, camera 1, flags 1 at 10:30 gives a name ending "_10_30_00_000.avi". Flags 1 is the
// motion recording that the search grid paints red.
QString recordingName(int camera, int flags, int hour, int minute)
{
    return QStringLiteral("r-%1_!%2__2026_03_01_%3_%4_00_000.avi")
        .arg(camera)
        .arg(flags)
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

// Gives the first two cameras their own video and snapshot folders under the fixture path, with
// three recordings and one snapshot. Every test therefore opens with two files listed for camera 1
// and one for camera 2.
class PlaybackFormTest : public WindowsFixture
{
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        // Only cameras 0 and 1 are set up. A failed ASSERT here ends SetUp and gtest skips the
        // test body, so later getCamera(0) and getCamera(1) calls never see null.
        for (int i = 0; i < 2; ++i) {
            Camera *camera = CameraNS::getCamera(i);
            ASSERT_NE(camera, nullptr);
            // Folder suffixes count from 1 so that they match the camera numbers written in file
            // names, while the loop index counts from 0.
            camera->setVideoPath(path(QStringLiteral("video%1").arg(i + 1)));
            camera->setSnapshotPath(path(QStringLiteral("snap%1").arg(i + 1)));
        }
        // Camera 1 has a recording at 10:00 and a motion recording at 10:30; camera 2 one at
        // 10:15.
        addRecording(0, recordingName(1, 0, 10, 0), 30, at(10, 0));
        // Length 60 with a last write at 10:30 puts this recording's start at 10:29, because
        // searches take the start as the last write less the length.
        addRecording(0, recordingName(1, 1, 10, 30), 60, at(10, 30));
        addRecording(1, recordingName(2, 0, 10, 15), 10, at(10, 15));
        // Only camera 1 gets a snapshot; its 10:05 time is what snapshotLabel(2) shows when the
        // window opens.
        ASSERT_TRUE(RecordingFixtures::writeFile(CameraNS::getCamera(0)->SnapshotPath() +
                                                     "/s-1_!0__2026_03_01_10_05_00_000.jpg",
                                                 "jpeg", at(10, 5)));
    }

    // index is the 0-based camera slot, and name may carry a sub-folder. An ASSERT inside this
    // void helper returns only from the helper, so the calling test goes on after a failure.
    void addRecording(int index, const QString &name, int seconds, const QDateTime &lastWrite)
    {
        ASSERT_TRUE(RecordingFixtures::writeRecording(
            CameraNS::getCamera(index)->VideoPath() + "/" + name, seconds, lastWrite));
    }

    // A window whose lists have been read.
    std::unique_ptr<PlaybackForm> openForm()
    {
        // Building the form starts both lists reading their folders; waitUntil polls until neither
        // is listing. EXPECT is used here because ASSERT cannot appear in a function that returns
        // a value.
        auto form = std::make_unique<PlaybackForm>();
        EXPECT_TRUE(waitUntil(
            [&] { return !form->videoList()->isListing() && !form->snapshotList()->isListing(); }));
        return form;
    }

    // Selector index CameraNS::count() is the extra "All Cameras" item, which exists only while
    // the search tab is current.
    void searchAll(PlaybackForm &form) { search(form, CameraNS::count()); }

    void search(PlaybackForm &form, int selectorIndex)
    {
        // The search tab must be current before the selector index is set, or the "All Cameras"
        // index would not exist yet. The 9:00 to 12:00 window covers all three fixture recordings.
        form.tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
        form.setStartTime(at(9, 0));
        form.setEndTime(at(12, 0));
        form.cameraSelector()->setCurrentIndex(selectorIndex);
        form.button("vsSearchBtn")->click();
        // The search finishes away from the window thread, so rows can be read only after
        // isSearching turns false.
        ASSERT_TRUE(waitUntil([&] { return !form.isSearching(); }));
    }

    // A click on a row of the grid as the operator makes it (the window must be shown).
    void clickRow(PlaybackForm &form, int row)
    {
        // Column 1 holds the path. visualRect is invalid until the window is shown and laid out,
        // hence the ASSERT that reports the row.
        QTableView *grid = form.searchGrid();
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        ASSERT_TRUE(cell.isValid()) << row;
        // The click goes through the view's own mouse handling, as the operator's would, rather
        // than setting the selection model directly.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(PlaybackFormTest, opening_lists_the_first_camera_and_shows_the_first_recording)
{
    auto form = openForm();
    // Camera 1 has two recordings. The 10:00 one is selected on opening, and the four video labels
    // describe it.
    EXPECT_EQ(form->videoList()->count(), 2);
    EXPECT_EQ(form->videoList()->selectedName(), recordingName(1, 0, 10, 0));
    EXPECT_EQ(form->videoLabel(0)->text(), "Camera: 1");
    EXPECT_EQ(form->videoLabel(1)->text(), "Alerts: None");
    EXPECT_EQ(form->videoLabel(2)->text(), "Start Time: 2026-03-01  10:00:00.000");
    EXPECT_EQ(form->videoLabel(3)->text(), "Length: 30");
    EXPECT_EQ(form->snapshotLabel(2)->text(), "Start Time: 2026-03-01  10:05:00.000");

    // Emitting activated acts as if the operator picked camera 2, which starts a fresh listing;
    // the test waits for it before reading.
    form->cameraSelector()->activated(1);
    ASSERT_TRUE(waitUntil([&] { return !form->videoList()->isListing(); }));
    EXPECT_EQ(form->videoList()->selectedName(), recordingName(2, 0, 10, 15));
}

// From its 5001st file on, a recording goes on in sub-folders named after its prefix.
TEST_F(PlaybackFormTest, recordings_in_the_cameras_own_prefix_sub_folders_are_listed_and_found)
{
    // The expected count of 3 means the list keeps the two top-level files and this camera's own
    // prefix folder, and skips the other prefix folder and "old".
    addRecording(0, "r-1_!0_1/" + recordingName(1, 0, 10, 45), 45, at(10, 45));
    addRecording(0, "r-2_!0_1/" + recordingName(2, 0, 10, 50), 10, at(10, 50)); // camera 2's
    addRecording(0, "old/" + recordingName(1, 0, 10, 55), 10, at(10, 55));      // not the control's
    auto form = openForm();
    RecordingFileList *list = form->videoList();
    ASSERT_EQ(list->count(), 3);
    // selectedName is the bare file name, while selectedPath keeps the sub-folder.
    list->selectIndex(1);
    EXPECT_EQ(list->selectedName(), recordingName(1, 0, 10, 45));
    EXPECT_EQ(list->selectedPath(),
              CameraNS::getCamera(0)->VideoPath() + "/r-1_!0_1/" + recordingName(1, 0, 10, 45));
    EXPECT_EQ(form->videoLabel(3)->text(), "Length: 45");

    form->tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
    form->setStartTime(at(9, 0));
    form->setEndTime(at(12, 0));
    form->cameraSelector()->setCurrentIndex(0);
    form->button("vsSearchBtn")->click();
    ASSERT_TRUE(waitUntil([&] { return !form->isSearching(); }));
    SearchResultModel *model = form->searchResult();
    // The search is newest first, so row 0 is the 10:45 recording in the sub-folder, ahead of
    // 10:30 and 10:00; the other prefix folder and "old" give no rows.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(model->text(0, 1).endsWith("/r-1_!0_1/" + recordingName(1, 0, 10, 45)));

    // Camera 2 shares the folder: the same folder, but its own sub-folders.
    CameraNS::getCamera(1)->setVideoPath(CameraNS::getCamera(0)->VideoPath());
    form->tabs()->setCurrentIndex(PlaybackForm::VideoListTab);
    // Camera 2 now reads camera 1's folder. It still lists both top-level files, which carry
    // camera 1's names, but takes only its own "r-2" sub-folder, so index 2 is the 10:50
    // recording.
    form->cameraSelector()->activated(1);
    ASSERT_TRUE(waitUntil([&] { return !list->isListing(); }));
    ASSERT_EQ(list->count(), 3);
    list->selectIndex(2);
    EXPECT_EQ(list->selectedPath(),
              CameraNS::getCamera(0)->VideoPath() + "/r-2_!0_1/" + recordingName(2, 0, 10, 50));
}

TEST_F(PlaybackFormTest, all_cameras_search_lists_each_camera_newest_first_in_camera_order)
{
    auto form = openForm();
    searchAll(*form);
    SearchResultModel *model = form->searchResult();
    // Rows are grouped by camera in selector order, newest first within each camera: camera 1's
    // 10:30 motion recording, then its 10:00 one, then camera 2's.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->text(0, 0), "1");
    EXPECT_TRUE(model->text(0, 1).endsWith(recordingName(1, 1, 10, 30)));
    EXPECT_TRUE(model->text(1, 1).endsWith(recordingName(1, 0, 10, 0)));
    EXPECT_EQ(model->text(2, 0), "2");
    // The motion recording is red; the start is the last write less the length.
    EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 128, 128));
    EXPECT_EQ(model->data(model->index(1, 1), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 255));
    // Row 0 has length 60, so its start is one minute before its last write, and the two time
    // columns must differ.
    EXPECT_NE(model->text(0, 2), model->text(0, 3));

    // A start after the end gives the header only.
    form->setStartTime(at(12, 0));
    form->setEndTime(at(9, 0));
    form->button("vsSearchBtn")->click();
    ASSERT_TRUE(waitUntil([&] { return !form->isSearching(); }));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "File");
}

TEST_F(PlaybackFormTest, header_click_sorts_rows_by_text_off_the_window_thread)
{
    auto form = openForm();
    searchAll(*form);
    SearchResultModel *model = form->searchResult();
    const auto columnTexts = [model](int column) {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->text(row, column);
        }
        return texts;
    };
    // Each header click sorts ascending by the column's text without regard to case. The test
    // waits on isSorting because the sort runs away from the window thread.
    for (int column = 0; column < SearchResultModel::ColumnCount; ++column) {
        form->searchGrid()->horizontalHeader()->sectionClicked(column);
        ASSERT_TRUE(waitUntil([&] { return !form->isSorting(); })) << column;
        const QStringList texts = columnTexts(column);
        ASSERT_EQ(texts.size(), 3);
        for (int row = 1; row < texts.size(); ++row) {
            EXPECT_LE(texts[row - 1].compare(texts[row], Qt::CaseInsensitive), 0)
                << "column " << column << ", row " << row;
        }
    }
    // By path: camera 1's two recordings, then camera 2's.
    form->searchGrid()->horizontalHeader()->sectionClicked(SearchResultModel::PathColumn);
    ASSERT_TRUE(waitUntil([&] { return !form->isSorting(); }));
    // The path order compares folder first ("video1" before "video2"), then names; within camera
    // 1, "!0" sorts before "!1", so 10:00 comes ahead of 10:30.
    EXPECT_TRUE(model->text(0, 1).endsWith(recordingName(1, 0, 10, 0)));
    EXPECT_TRUE(model->text(1, 1).endsWith(recordingName(1, 1, 10, 30)));
    EXPECT_TRUE(model->text(2, 1).endsWith(recordingName(2, 0, 10, 15)));
    // The start is the last write less the length the sort read.
    for (int row = 0; row < 3; ++row) {
        EXPECT_NE(model->text(row, 2), model->text(row, 3)) << row;
    }
}

TEST_F(PlaybackFormTest, a_found_path_keeps_its_file_name_in_sight_and_shows_whole_as_a_tip)
{
    auto form = openForm();
    searchAll(*form);
    SearchResultModel *model = form->searchResult();
    ASSERT_GT(model->rowCount(), 0);
    const QModelIndex path = model->index(0, SearchResultModel::PathColumn);
    // The tooltip repeats the whole display text, so a path that is cut short in the cell can
    // still be read in full.
    EXPECT_EQ(model->data(path, Qt::ToolTipRole), model->data(path, Qt::DisplayRole));
    QTableView *grid = form->searchGrid();
    // Without word wrap the path stays on one line and gets elided, and the elided form must still
    // end in ".avi".
    EXPECT_FALSE(grid->wordWrap());
    const QString shown = grid->fontMetrics().elidedText(
        model->text(0, SearchResultModel::PathColumn), grid->textElideMode(),
        grid->columnWidth(SearchResultModel::PathColumn));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".avi"))) << shown.toStdString();
}

TEST_F(PlaybackFormTest, header_clicked_during_a_search_sorts_every_row_once_in)
{
    auto form = openForm();
    form->tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
    form->setStartTime(at(9, 0));
    form->setEndTime(at(12, 0));
    form->cameraSelector()->setCurrentIndex(CameraNS::count());
    form->button("vsSearchBtn")->click();
    // Right after the click the search is still running and no rows have arrived yet, so the
    // header click lands before any row is in the model.
    ASSERT_TRUE(form->isSearching()); // its rows reach the window thread by the event loop
    form->searchGrid()->horizontalHeader()->sectionClicked(SearchResultModel::PathColumn);
    ASSERT_TRUE(waitUntil([&] { return !form->isSearching() && !form->isSorting(); }));
    SearchResultModel *model = form->searchResult();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(model->text(0, 1).endsWith(recordingName(1, 0, 10, 0)));
    EXPECT_TRUE(model->text(2, 1).endsWith(recordingName(2, 0, 10, 15)));

    // A sort worked out for rows that changed meanwhile is not put in place.
    std::vector<RecordingRow> rows = model->rows();
    const quint64 generation = model->generation();
    const auto order = SearchResultModel::sortedOrder(rows, SearchResultModel::CameraColumn, {});
    ASSERT_TRUE(order.has_value());
    model->removeRowAt(2);
    EXPECT_FALSE(model->applyOrder(generation, std::move(rows), *order));
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(PlaybackFormTest, search_play_and_row_removal)
{
    auto form = openForm();
    form->show();
    searchAll(*form);

    // With no row selected, Play and Delete each record info 8 and open nothing.
    form->button("vsPlayBtn")->click();
    form->button("vsDelBtn")->click();
    EXPECT_EQ(m_asked.infos, (std::vector<qint16>{8, 8}));
    EXPECT_TRUE(m_opened.empty());

    clickRow(*form, 0);
    const QString selected = form->selectedSearchPath();
    form->button("vsPlayBtn")->click();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(selected));

    // m_answers.yes is the reply to the delete question: with no, the row stays; with yes, only
    // the grid row goes and the file stays on disk.
    m_answers.yes = false;
    form->button("vsDelBtn")->click();
    EXPECT_EQ(form->searchResult()->rowCount(), 3);
    m_answers.yes = true;
    form->button("vsDelBtn")->click();
    EXPECT_EQ(form->searchResult()->rowCount(), 2);
    EXPECT_TRUE(QFile::exists(selected)); // only the row goes
    EXPECT_EQ(m_asked.questions, (std::vector<qint16>{21, 21}));
}

TEST_F(PlaybackFormTest, play_and_delete_reach_only_a_row_selected_in_the_grid_shown)
{
    auto form = openForm();
    form->show();
    searchAll(*form);
    SearchResultModel *model = form->searchResult();
    ASSERT_EQ(model->rowCount(), 3);

    // The removed row takes its selection with it: the next row is nobody's choice.
    clickRow(*form, 0);
    ASSERT_EQ(form->selectedSearchRow(), 0);
    // Deleting row 0 also clears the selection, so the second Delete finds no row, records nothing
    // and removes nothing.
    form->button("vsDelBtn")->click();
    ASSERT_EQ(model->rowCount(), 2);
    form->button("vsDelBtn")->click();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(m_asked.infos, std::vector<qint16>{8});

    // A new search (camera 2 alone) leaves the row chosen in the last one behind.
    clickRow(*form, 0);
    ASSERT_FALSE(form->selectedSearchPath().isEmpty());
    // Searching camera 2 alone resets the selected row to -1, so Play and Delete each add one info
    // 8, open nothing and remove nothing.
    search(*form, 1);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(form->selectedSearchRow(), -1);
    form->button("vsPlayBtn")->click();
    form->button("vsDelBtn")->click();
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(m_asked.infos, (std::vector<qint16>{8, 8, 8}));
    EXPECT_EQ(m_asked.questions, std::vector<qint16>{21});
}

TEST_F(PlaybackFormTest, list_delete_needs_an_administrator_and_a_yes)
{
    auto form = openForm();
    const QString first = form->videoList()->selectedPath();
    ASSERT_FALSE(first.isEmpty());

    // A guest's delete neither asks a question nor removes the file. An administrator is asked,
    // and only a yes deletes the file, after which the list drops to one entry.
    ASSERT_TRUE(Authority::login(QStringLiteral("guest"), QStringLiteral("guest")));
    form->button("vBtn2")->click();
    EXPECT_TRUE(m_asked.questions.empty());
    EXPECT_TRUE(QFile::exists(first));

    ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    m_answers.yes = false;
    form->button("vBtn2")->click();
    EXPECT_TRUE(QFile::exists(first));
    m_answers.yes = true;
    form->button("vBtn2")->click();
    EXPECT_FALSE(QFile::exists(first));
    ASSERT_TRUE(waitUntil([&] { return form->videoList()->count() == 1; }));
}

TEST_F(PlaybackFormTest, play_and_show_hand_the_file_to_the_desktop)
{
    auto form = openForm();
    // vBtn1 hands over the selected video and sBtn1 the selected snapshot, in that order, which is
    // the order of m_opened.
    form->button("vBtn1")->click();
    form->button("sBtn1")->click();
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(form->videoList()->selectedPath()));
    EXPECT_EQ(m_opened[1], QUrl::fromLocalFile(form->snapshotList()->selectedPath()));
}

TEST_F(PlaybackFormTest, double_clicks_in_the_lists_play_and_show_the_file)
{
    auto form = openForm();
    form->show();
    struct Case {
        RecordingFileList *list;
        int tab;
        int row;
    };
    const Case cases[] = {{form->videoList(), PlaybackForm::VideoListTab, 1},
                          {form->snapshotList(), PlaybackForm::SnapshotListTab, 0}};
    for (const Case &c : cases) {
        form->tabs()->setCurrentIndex(c.tab);
        const QModelIndex item = c.list->model()->index(c.row, 0);
        // After a tab switch the list must be laid out before visualRect turns valid, so the test
        // polls for it.
        ASSERT_TRUE(waitUntil([&] { return c.list->visualRect(item).isValid(); })) << c.tab;
        doubleClick(c.list->viewport(), c.list->visualRect(item).center());
        ASSERT_FALSE(m_opened.empty()) << c.tab;
        EXPECT_EQ(m_opened.back(), QUrl::fromLocalFile(c.list->selectedPath())) << c.tab;
        // The double click also selects the row it lands on.
        EXPECT_EQ(c.list->selectedIndex(), c.row) << c.tab;
    }
    EXPECT_EQ(m_opened.size(), 2u);

    // A double click below the last name opens nothing.
    form->tabs()->setCurrentIndex(PlaybackForm::VideoListTab);
    // Selection and current index are both cleared, so a double click on empty space has no item
    // to fall back to.
    form->videoList()->clearSelection();
    form->videoList()->setCurrentIndex({});
    // A point 5 pixels above the viewport's bottom lies below the two listed names.
    doubleClick(form->videoList()->viewport(),
                QPoint(5, form->videoList()->viewport()->height() - 5));
    EXPECT_EQ(m_opened.size(), 2u);
}

TEST_F(PlaybackFormTest, the_all_cameras_item_exists_only_on_the_search_tab)
{
    auto form = openForm();
    QComboBox *selector = form->cameraSelector();
    EXPECT_EQ(selector->count(), CameraNS::count());
    form->tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
    ASSERT_EQ(selector->count(), CameraNS::count() + 1);
    EXPECT_EQ(selector->itemText(CameraNS::count()), "All Cameras");
    selector->setCurrentIndex(CameraNS::count());

    form->tabs()->setCurrentIndex(PlaybackForm::VideoListTab);
    EXPECT_EQ(selector->count(), CameraNS::count());
    // Leaving the search tab removes "All Cameras", and the selector returns to index 0, which is
    // camera 1.
    EXPECT_EQ(selector->currentIndex(), 0);
}

TEST_F(PlaybackFormTest, picker_opened_from_the_end_button_sets_only_the_end)
{
    auto form = openForm();
    const QDateTime start = form->StartTime();
    form->tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
    // The end button opens the calendar; its OK sets only the end time and relabels the button
    // with GeneralDate::toText.
    form->button("vsEndTimeBtn")->click();
    ASSERT_NE(form->calendarForm(), nullptr);
    form->calendarForm()->calendar()->setDateValue(at(18, 45));
    form->calendarForm()->okButton()->click();
    EXPECT_EQ(form->EndTime(), at(18, 45));
    EXPECT_EQ(form->StartTime(), start);
    EXPECT_EQ(form->button("vsEndTimeBtn")->text(), GeneralDate::toText(at(18, 45)));
}

TEST_F(PlaybackFormTest, a_missing_video_folder_falls_back_and_reports_an_event)
{
    // A folder below a plain file can never exist.
    ASSERT_TRUE(RecordingFixtures::writeFile(path("plain"), "x", at(9, 0)));
    // The video folder would sit below a plain file, so it can never be made.
    CameraNS::getCamera(0)->setVideoPath(path("plain/video"));
    auto form = openForm();
    // The list falls back to the camera's default folder, and the event it reports names camera 1,
    // the camera at index 0.
    EXPECT_EQ(form->videoList()->folder(), CameraNS::defaultVideoPath(*CameraNS::getCamera(0)));
    ASSERT_NE(AppEventNS::getLastEvent(), nullptr);
    EXPECT_TRUE(AppEventNS::getLastEvent()->Desc().endsWith("(Camera: 1)"));
}

} // namespace
