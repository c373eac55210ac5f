// SPDX-License-Identifier: MIT
#include "MainForm.h"
#include "AppCfgForm.h"
#include "AppEventNS.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "CameraNS.h"
#include "DefaultPanelLayout.h"
#include "DriveForecastSource.h"
#include "EventBox.h"
#include "FirstStartFixture.h"
#include "ImageNS.h"
#include "LayoutNS.h"
#include "LockForm.h"
#include "MainFormTimers.h"
#include "MainPanel.h"
#include "ModalDriver.h"
#include "PictureButton.h"
#include "ViewerInputFilter.h"
#include "ViewerLayout.h"
#include "ViewerNS.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace
{

// The main window with its sixteen real controls from the plugin, after a login.
class MainFormTest : public FirstStartFixture
{
protected:
    // The layouts are set before any form is made; the timer then closes any active popup every 10
    // ms, so the menu a right press opens does not stop the test.
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        LayoutNS::setViewerLayout(ViewerLayout::create(4));
        LayoutNS::setPanelLayout(std::make_shared<DefaultPanelLayout>());
        // A viewer's own context menu opens on a right press; close it as a person would.
        m_popups.setInterval(10);
        QObject::connect(&m_popups, &QTimer::timeout, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        m_popups.start();
    }

    // The form is destroyed before the base teardown.
    void TearDown() override
    {
        m_form.reset();
        FirstStartFixture::TearDown();
    }

    // Logs in with a password equal to the user name, builds the viewers (printing loadViewers'
    // error text on failure) and waits until the window is exposed, so clicks on the window handle
    // land.
    void openStation(const char *user)
    {
        ASSERT_TRUE(Authority::login(QString::fromLatin1(user), QString::fromLatin1(user)));
        m_form = std::make_unique<MainForm>();
        QString error;
        ASSERT_TRUE(m_form->loadViewers(&error)) << error.toStdString();
        m_form->showForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void click(const char *key)
    {
        PictureButton *button = m_form->panel().button(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The viewer's rectangle is kept in twips and converted to pixels; its centre is a point in
    // the form's window.
    QPoint centreOf(int viewer) const
    {
        return m_form->viewers().rectTwips(viewer).toPixels().center();
    }

    // A right press in the middle of a viewer, as the window system delivers it.
    void rightPressOn(int viewer)
    {
        // Sent to the window handle rather than a widget, so the presses go through the same path
        // as real input.
        QTest::mousePress(m_form->windowHandle(), Qt::RightButton, {}, centreOf(viewer));
        QTest::mouseRelease(m_form->windowHandle(), Qt::RightButton, {}, centreOf(viewer));
    }

    // A left click in the middle of a viewer; its ClickImage comes back through the control's
    // own queue.
    void leftClickOn(int viewer)
    {
        QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, centreOf(viewer));
    }

    // A double click whose first click the viewer has taken before the second press comes, as
    // a person's is: the window system makes the second press a double click.
    void doubleClickOn(int viewer)
    {
        leftClickOn(viewer);
        // Waits for the first click's ClickImage to highlight the viewer, so the second press
        // comes only after the viewer has taken the first.
        ASSERT_TRUE(waitUntil([&] { return m_form->HledVUID() == viewer; }));
        // QTest spaces clicks out so that they never make a double click; this one should.
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        leftClickOn(viewer);
    }

    std::vector<int> shownViewers() const
    {
        std::vector<int> shown;
        // Collects, in index order, the viewers that are currently shown.
        for (int i = 0; i < ViewerGrid::kViewers; ++i) {
            if (m_form->viewers().isShown(i))
                shown.push_back(i);
        }
        return shown;
    }

    std::unique_ptr<MainForm> m_form;
    QTimer m_popups;
};

// HlBtns_1 shows viewers 0 to 3. A right press on 2 shows it alone in layout 1. After switching to
// layout 9 by hand, a right press on 5 returns to the saved layout 4, not to 9, with viewer 1
// highlighted and its select button in the _click look.
TEST_F(MainFormTest, right_click_shows_a_viewer_alone_and_the_next_returns_to_the_saved_layout)
{
    openStation("admin");
    click("HlBtns_1");
    ASSERT_EQ(shownViewers(), (std::vector<int>{0, 1, 2, 3}));

    rightPressOn(2);
    EXPECT_EQ(LayoutNS::getViewerLayout()->kind(), 1);
    EXPECT_EQ(m_form->HledVUID(), 2);
    EXPECT_EQ(shownViewers(), (std::vector<int>{2}));

    click("VL9Btn"); // another layout meanwhile; the saved one stays
    ASSERT_EQ(LayoutNS::getViewerLayout()->kind(), 9);
    rightPressOn(5);
    EXPECT_EQ(LayoutNS::getViewerLayout()->kind(), 4);
    EXPECT_EQ(m_form->HledVUID(), 1);
    EXPECT_EQ(shownViewers(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_form->panel().selectButton(1)->look(), QStringLiteral("_click"));

    click("VL1Btn"); // the one-viewer layout chosen by hand stays as it is
    rightPressOn(1);
    EXPECT_EQ(LayoutNS::getViewerLayout()->kind(), 1);
    // That right press started no single view, because layout 1 was chosen by hand.
    EXPECT_FALSE(m_form->isSingleViewActive());
}

// A double click must not swallow the input after it: a later click on 2 still highlights 2, and a
// right press on 0 after a double click on 3 still shows 0 alone.
TEST_F(MainFormTest, a_double_click_leaves_the_next_click_and_right_click_their_effect)
{
    openStation("guest");
    doubleClickOn(1);
    leftClickOn(2);
    EXPECT_TRUE(waitUntil([&] { return m_form->HledVUID() == 2; }));

    doubleClickOn(3);
    rightPressOn(0);
    EXPECT_TRUE(m_form->isSingleViewActive());
    EXPECT_EQ(m_form->HledVUID(), 0);
}

TEST_F(MainFormTest, full_screen_show_panel_button_wears_the_skin)
{
    // The skin's pictures of the button, where the program finds them.
    QDir().mkpath(AppPaths::imageFolder());
    // Copies the three looks of the show-panel picture (plain, _click and _on) from the test data
    // into the program's image folder before the station opens.
    for (const char *look : {"", "_click", "_on"}) {
        const QString file = QStringLiteral("/btn_panel%1.gif").arg(QLatin1String(look));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEX_TEST_DATA_DIR "/../../image") + file,
                                AppPaths::imageFolder() + file));
    }
    openStation("guest");
    click("FullScrBtn");
    QPushButton *showPanel = m_form->panel().normalLayoutButton();
    ASSERT_TRUE(showPanel->isVisible());
    // The skin is converted to RGB32 and must match the button in size, so each pixel of one lines
    // up with the same pixel of the other.
    const QImage skin = QImage(AppPaths::imageFolder() + QStringLiteral("/btn_panel.gif"))
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(skin.isNull());
    ASSERT_EQ(skin.size(), showPanel->size());
    const QImage shown = showPanel->grab().toImage();
    // The face above the caption and a point of the symbol: both as the skin draws them.
    for (const QPoint at : {QPoint(40, 6), QPoint(skin.width() / 2, 16)})
        EXPECT_EQ(shown.pixelColor(at).rgb(), skin.pixelColor(at).rgb()) << at.x() << "," << at.y();
}

// Reads each viewer's show interval, or -1 where none is reported. In the grid every viewer
// reports 60; a viewer shown alone drops to 35.
TEST_F(MainFormTest, a_viewer_shown_alone_shows_every_picture_and_a_grid_keeps_the_pacing)
{
    const auto intervals = [this] {
        std::vector<int32_t> ms;
        for (int i = 0; i < ViewerGrid::kViewers; ++i) {
            int32_t interval = -1;
            m_form->viewers().viewer(i)->get_ShowIntervalTime(&interval);
            ms.push_back(interval);
        }
        return ms;
    };
    const std::vector<int32_t> grid(ViewerGrid::kViewers, 60);
    std::vector<int32_t> thirdAlone = grid;
    thirdAlone[2] = 35;
    openStation("guest");
    EXPECT_EQ(intervals(), grid);

    // Shown alone, only viewer 2 changes; full screen keeps that; after Escape leaves full screen,
    // a second right press restores the grid values.
    rightPressOn(2);
    EXPECT_EQ(intervals(), thirdAlone);
    click("FullScrBtn"); // alone in full screen as well
    EXPECT_EQ(intervals(), thirdAlone);
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Escape);
    rightPressOn(2);
    EXPECT_EQ(intervals(), grid);

    // Layout 1 chosen by hand also gives the highlighted viewer 35, and layout 16 resets every
    // viewer to 60.
    click("VL1Btn");
    EXPECT_EQ(intervals()[size_t(m_form->HledVUID())], 35);
    click("VL16Btn");
    EXPECT_EQ(intervals(), grid);
}

// Full screen hides LockBtn and shows the show-panel button; the viewer is focused and watched, so
// any Escape that reached it would be counted.
TEST_F(MainFormTest, escape_leaves_full_screen_and_never_reaches_the_focused_control)
{
    openStation("guest");
    click("FullScrBtn");
    ASSERT_EQ(m_form->LayoutMode(), UiMode::FullScreen);
    EXPECT_FALSE(m_form->panel().button(QStringLiteral("LockBtn"))->isVisible());
    EXPECT_TRUE(m_form->panel().normalLayoutButton()->isVisible());

    QWidget *viewer = m_form->viewers().widget(m_form->HledVUID());
    viewer->setFocus();
    int escapesSeen = 0;
    struct KeyWatch : QObject {
        int *seen;
        explicit KeyWatch(int *s) : seen(s) {}
        // Counts Escape presses but returns false, so the viewer still gets them.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                ++*seen;
            return false;
        }
    } watch(&escapesSeen);
    viewer->installEventFilter(&watch);

    QTest::keyClick(m_form->windowHandle(), Qt::Key_Escape);

    // The first Escape is taken for leaving full screen; the one pressed in normal mode reaches
    // the viewer.
    EXPECT_EQ(m_form->LayoutMode(), UiMode::Normal);
    EXPECT_EQ(escapesSeen, 0);
    EXPECT_TRUE(m_form->panel().button(QStringLiteral("LockBtn"))->isVisible());
    EXPECT_FALSE(m_form->panel().normalLayoutButton()->isVisible());
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Escape); // back in normal mode: passes
    EXPECT_EQ(escapesSeen, 1);
}

TEST_F(MainFormTest, locked_panel_opens_only_to_the_users_password_while_viewers_run_on)
{
    openStation("guest");
    ModalDriver driver;
    bool panelDisabled = false;
    std::vector<int> shownWhileLocked;
    // The password is checked on a worker: each try waits for its answer, while the driver
    // closes the message box a wrong one brings.
    const auto type = [this](const char *text) {
        LockForm *lock = m_form->lockForm();
        lock->passwordField()->setText(QString::fromLatin1(text));
        QSignalSpy answered(lock, &LockForm::tryFinished);
        QTest::mouseClick(lock->unlockButton(), Qt::LeftButton);
        // An answer that already came during the click counts; otherwise the wait lasts up to 10
        // s.
        ASSERT_TRUE(answered.count() > 0 || answered.wait(10000)) << text;
    };
    // Runs once the lock window is shown: it records that the panel buttons are disabled and the
    // viewers still shown, then tries admin's password, which is refused, and guest's, which
    // unlocks.
    driver.then([&, type](QWidget *) {
        panelDisabled = !m_form->panel().button(QStringLiteral("PlaybackBtn"))->isEnabled() &&
                        !m_form->panel().selectButton(3)->isEnabled();
        shownWhileLocked = shownViewers();
        type("admin"); // another account's password
        type("guest");
    });

    click("LockBtn");

    // Only the wrong try showed a box. Unlocking enables PlaybackBtn again, while HelpBtn_ stays
    // disabled.
    EXPECT_TRUE(panelDisabled);
    EXPECT_EQ(shownWhileLocked, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(driver.boxTexts(), QStringList{LangStrNS::getMessage(9)});
    EXPECT_FALSE(m_form->isLocked());
    EXPECT_TRUE(m_form->panel().button(QStringLiteral("PlaybackBtn"))->isEnabled());
    EXPECT_FALSE(m_form->panel().button(QStringLiteral("HelpBtn_"))->isEnabled());
}

// The form is made before the folder and the login, so the failing log write during the login
// happens while the form exists; showForm then shows the event box with one item naming the log
// path.
TEST_F(MainFormTest, an_access_log_that_cannot_be_written_shows_in_the_event_box)
{
    m_form = std::make_unique<MainForm>();
    ASSERT_TRUE(QDir().mkpath(AppPaths::accessLogFile())); // a folder where the file should be

    ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    m_form->showForm();

    const EventBox *events = m_form->panel().eventBox();
    EXPECT_TRUE(events->isVisible());
    ASSERT_EQ(events->count(), 1);
    EXPECT_TRUE(events->itemText(0).contains(AppPaths::accessLogFile()))
        << events->itemText(0).toStdString();
}

struct ConfigureCase {
    const char *user;
    bool opens;
};

class ConfigurationButton : public MainFormTest, public ::testing::WithParamInterface<ConfigureCase>
{
};

// Camera 0 is given an address, a port and credentials. An admin gets a visible configuration
// window, and the camera button opens an http URL of just that address and port, without the login
// ID or password; a guest gets neither.
TEST_P(ConfigurationButton, opens_the_configuration_window_and_camera_page_for_the_admin_only)
{
    Camera *camera = CameraNS::getCamera(0);
    camera->setIP(QStringLiteral("127.0.0.1"));
    camera->setPort(8080);
    camera->setLoginID(QStringLiteral("viewer"));
    camera->setPassword(QStringLiteral("secret"));
    openStation(GetParam().user);
    click("AppCfgBtn");
    AppCfgForm *config = m_form->findChild<AppCfgForm *>();
    EXPECT_EQ(config != nullptr && config->isVisible(), GetParam().opens);

    click("CamCfgBtn");
    if (GetParam().opens) {
        // The highlighted camera's page, without its credentials.
        EXPECT_EQ(m_opened, std::vector<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8080"))});
    } else {
        EXPECT_TRUE(m_opened.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Users, ConfigurationButton,
                         ::testing::Values(ConfigureCase{"guest", false},
                                           ConfigureCase{"admin", true}),
                         [](const auto &row) { return std::string(row.param.user); });

// MaxNumEvent starts at 20, and field 2 is set to 77 but never applied. Closing deletes the window
// once deferred deletes are delivered, which the QPointer shows by turning null; a new window
// shows 20 again, and fBtn1 leaves the value at 20 with no error box.
TEST_F(MainFormTest, the_configuration_windows_close_box_discards_what_was_not_applied)
{
    openStation("admin");
    ModalDriver boxes; // a failed save would say so in a box
    AppConfigNS::appConfig().MaxNumEvent = 20;
    click("AppCfgBtn");
    QPointer<AppCfgForm> config = m_form->findChild<AppCfgForm *>();
    ASSERT_FALSE(config.isNull());
    config->appField(2)->setText(QStringLiteral("77"));

    config->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(config.isNull());

    click("AppCfgBtn");
    config = m_form->findChild<AppCfgForm *>();
    ASSERT_FALSE(config.isNull());
    EXPECT_TRUE(config->isVisible());
    EXPECT_EQ(config->appField(2)->text(), QStringLiteral("20"));
    config->button(QStringLiteral("fBtn1"))->click();
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 20);
    EXPECT_TRUE(boxes.boxTexts().isEmpty());
}

TEST_F(MainFormTest, the_playback_windows_events_reach_the_event_box)
{
    // A folder below a plain file can never exist: the playback window falls back and says so.
    QFile plain(m_dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Camera 0's video path lies under the plain file, so no folder can be made there.
    CameraNS::getCamera(0)->setVideoPath(m_dir.filePath(QStringLiteral("plain/video")));
    openStation("guest");
    EventBox *box = m_form->panel().eventBox();
    ASSERT_EQ(box->count(), 0);

    // The event the playback window raises becomes the newest item in the event box, ending with
    // "(Camera: 1)" for camera index 0.
    click("PlaybackBtn");
    ASSERT_NE(AppEventNS::getLastEvent(), nullptr);
    ASSERT_GE(box->count(), 1);
    EXPECT_TRUE(box->itemText(0).endsWith(AppEventNS::getLastEvent()->Desc()));
    EXPECT_TRUE(box->itemText(0).endsWith(QStringLiteral("(Camera: 1)")));
    EXPECT_TRUE(box->isVisible());
}

// Three save failures of camera index 2: each becomes an event box row labelled Camera 3, with the
// newline in the text turned into a space, while only one warning box is visible.
TEST_F(MainFormTest, a_camera_failing_to_record_again_fills_the_event_box_not_the_screen)
{
    openStation("admin");
    const QString caption = QStringLiteral("Save file error");
    const QString text = QStringLiteral("Can't save avi file to disk!\nPlease check disk free "
                                        "space, maybe the disk is full.");
    for (int alarm = 0; alarm < 3; ++alarm) // a full disk fails each motion recording
        CameraEvents::instance().handleRecordWarning(2, caption, text);

    EventBox *events = m_form->panel().eventBox();
    ASSERT_EQ(events->count(), 3);
    EXPECT_TRUE(events->itemText(0).endsWith(
        QStringLiteral("Camera 3: Save file error - Can't save avi file to disk! Please check "
                       "disk free space, maybe the disk is full.")))
        << events->itemText(0).toStdString();
    int boxes = 0;
    for (const QWidget *box : m_form->findChildren<QWidget *>(QStringLiteral("recordWarning")))
        boxes += box->isVisible() ? 1 : 0;
    EXPECT_EQ(boxes, 1);
}

TEST_F(MainFormTest, the_clock_area_tells_how_long_each_recording_drive_lasts)
{
    // Supplies two fixed forecast lines.
    struct Forecast : DriveForecastSource {
        QStringList driveForecastTexts() const override
        {
            return {QStringLiteral("/media/rec: 12.4 days left at 3.1 GB/day"),
                    QStringLiteral("/mnt/usb: keeps 9.8 days of recordings")};
        }
    } forecast;
    openStation("admin");
    QLabel *clock = m_form->panel().clockLabel();
    m_form->timers().clockTick();
    // With no current source the clock's tooltip stays empty; after setCurrent, the next clockTick
    // sets it to the lines joined by newlines.
    EXPECT_TRUE(clock->toolTip().isEmpty()) << "no forecast yet";

    DriveForecastSource::setCurrent(&forecast);
    m_form->timers().clockTick();
    EXPECT_EQ(clock->toolTip(), forecast.driveForecastTexts().join(QLatin1Char('\n')));
    // Cleared before forecast, a local, goes out of scope.
    DriveForecastSource::setCurrent(nullptr);
}

// ExitBtn closes the form: closed fires once, the viewers are released, and the last log line ends
// with message 5 under admin.
TEST_F(MainFormTest, closing_logs_the_exit_and_releases_every_control)
{
    openStation("admin");
    QSignalSpy closed(m_form.get(), &MainForm::closed);

    click("ExitBtn");

    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_form->viewers().isCreated());
    ASSERT_FALSE(accessLogLines().isEmpty());
    EXPECT_TRUE(accessLogLines().back().endsWith(QStringLiteral(" -- admin -- ") +
                                                 LangStrNS::getMessage(5)));
}

} // namespace
