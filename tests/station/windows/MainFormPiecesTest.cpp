// SPDX-License-Identifier: MIT
#include "AudioSwitchboard.h"
#include "EventBox.h"
#include "GeneralDate.h"
#include "MainFormDesign.h"
#include "MainFormTimers.h"
#include "MainPanel.h"
#include "PanelCommand.h"
#include "PictureButton.h"
#include "RecordWarningBoxes.h"
#include "ViewerInputFilter.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace
{

// A window with a text field that would take any key the filter let through.
class InputWindow
{
public:
    // Shows and activates a one-field window, focuses the field, then waits until the window is
    // exposed, so key clicks sent to its QWindow reach the focused field unless a filter takes
    // them. The layout and field are children of m_window and go with it.
    InputWindow()
    {
        auto *layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_field = new QLineEdit(&m_window));
        m_window.resize(200, 100);
        m_window.show();
        m_window.activateWindow();
        m_field->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    QWindow *handle() { return m_window.windowHandle(); }
    QLineEdit *field() { return m_field; }

private:
    QWidget m_window;
    QLineEdit *m_field = nullptr;
};

// An armed Escape is taken once: it emits escapePressed, never reaches the field and disarms the
// filter; the next Escape is an ordinary key, and any other key passes through and leaves the
// filter armed.
TEST(ViewerInputFilter, armed_escape_is_taken_once_and_never_reaches_the_focused_widget)
{
    InputWindow window;
    int escapes = 0;
    bool fieldSawEscape = false;
    ViewerInputFilter filter;
    QObject::connect(&filter, &ViewerInputFilter::escapePressed, &filter, [&] { ++escapes; });
    filter.install();
    // Returns false so it only watches; the field still handles every key.
    struct KeyWatch : QObject {
        bool *seen;
        explicit KeyWatch(bool *s) : seen(s) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                *seen = true;
            return false;
        }
    } watch(&fieldSawEscape);
    window.field()->installEventFilter(&watch);

    filter.armEscape();
    QTest::keyClick(window.handle(), Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(fieldSawEscape);
    EXPECT_FALSE(filter.isEscapeArmed());

    QTest::keyClick(window.handle(), Qt::Key_Escape); // disarmed: an ordinary key again
    EXPECT_EQ(escapes, 1);
    EXPECT_TRUE(fieldSawEscape);

    filter.armEscape();
    QTest::keyClick(window.handle(), Qt::Key_A);
    EXPECT_TRUE(filter.isEscapeArmed()); // other keys pass and leave it armed
    EXPECT_EQ(window.field()->text(), QStringLiteral("a"));
}

// takeMouseClick hands out the pending click once and then reports NoClick. A right press emits
// rightPressed once with its global position, but while a left press has not been taken, right
// presses are ignored.
TEST(ViewerInputFilter, tells_a_plain_click_from_a_double_click_and_ignores_right_presses_meanwhile)
{
    InputWindow window;
    QList<QPoint> rightPresses;
    ViewerInputFilter filter;
    QObject::connect(&filter, &ViewerInputFilter::rightPressed, &filter,
                     [&](QPoint p) { rightPresses.append(p); });
    filter.install();
    const QPoint at(20, 30);
    const QPoint screenAt = window.handle()->mapToGlobal(at);

    QTest::mouseClick(window.handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(filter.takeMouseClick(), ViewerInputFilter::LeftPress);
    EXPECT_EQ(filter.takeMouseClick(), ViewerInputFilter::NoClick);

    // The second press of a double click arrives as a double-click event, once the viewer has
    // taken the first press.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, screenAt, Qt::LeftButton,
                            Qt::LeftButton, {});
    QCoreApplication::sendEvent(window.handle(), &doubleClick);
    EXPECT_EQ(filter.takeMouseClick(), ViewerInputFilter::LeftDoubleClick);

    QTest::mousePress(window.handle(), Qt::RightButton, {}, at);
    QTest::mouseRelease(window.handle(), Qt::RightButton, {}, at);
    ASSERT_EQ(rightPresses.size(), 1); // seen once, although parents see it too
    EXPECT_EQ(rightPresses.front(), screenAt);

    // A left press nothing has taken yet keeps right presses from counting.
    QTest::mouseClick(window.handle(), Qt::LeftButton, {}, at);
    QTest::mousePress(window.handle(), Qt::RightButton, {}, at);
    QTest::mouseRelease(window.handle(), Qt::RightButton, {}, at);
    EXPECT_EQ(rightPresses.size(), 1);
}

// A double click stays pending from its second press until that press's release, then clears, so
// it holds up neither a right press nor the next left click.
TEST(ViewerInputFilter, a_double_click_ends_at_its_own_release)
{
    InputWindow window;
    int rightPresses = 0;
    ViewerInputFilter filter;
    QObject::connect(&filter, &ViewerInputFilter::rightPressed, &filter,
                     [&](QPoint) { ++rightPresses; });
    filter.install();
    const QPoint at(20, 30);

    QTest::mouseClick(window.handle(), Qt::LeftButton, {}, at);
    ASSERT_EQ(filter.takeMouseClick(), ViewerInputFilter::LeftPress); // the viewer took it
    // The second press, quick enough for the window system to make it a double click (QTest
    // spaces its clicks out so that they never make one).
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mousePress(window.handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(filter.mouseClickState(), ViewerInputFilter::LeftDoubleClick);
    QTest::mouseRelease(window.handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(filter.mouseClickState(), ViewerInputFilter::NoClick);

    // Nothing of it is left to hold up the next presses.
    QTest::mousePress(window.handle(), Qt::RightButton, {}, at);
    QTest::mouseRelease(window.handle(), Qt::RightButton, {}, at);
    EXPECT_EQ(rightPresses, 1);
    QTest::mouseClick(window.handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(filter.takeMouseClick(), ViewerInputFilter::LeftPress);
}

// The board reaches the sixteen audio settings only through these two lambdas, so m_audio shows
// every change it makes.
class AudioSwitchboardTest : public ::testing::Test
{
protected:
    std::array<int32_t, 16> m_audio{};
    AudioSwitchboard m_board{[this](int i) { return m_audio[i]; },
                             [this](int i, int32_t v) { m_audio[i] = v; }};
};

// Worked: viewers 2 and 7 are on, then 3 is toggled on; all-off zeroes the array and ignores the
// toggle of 5; all-on brings back exactly 2, 3 and 7 and leaves the rest silent; single toggles
// work again afterwards.
TEST_F(AudioSwitchboardTest, all_off_restores_each_viewers_own_setting_and_blocks_single_toggles)
{
    m_audio[2] = 1;
    m_audio[7] = 1;
    m_board.toggleViewer(3);
    EXPECT_EQ(m_audio[3], 1);
    const auto before = m_audio;

    m_board.toggleAll();
    EXPECT_TRUE(m_board.allAudioOff());
    EXPECT_EQ(m_audio, (std::array<int32_t, 16>{}));
    m_board.toggleViewer(5); // no effect while all audio is off
    EXPECT_EQ(m_audio[5], 0);

    m_board.toggleAll();
    EXPECT_FALSE(m_board.allAudioOff());
    EXPECT_EQ(m_audio, before); // silent viewers stay silent

    m_board.toggleViewer(2);
    EXPECT_EQ(m_audio[2], 0);
}

// With a limit of 3, four events leave events 3, 2 and 1, with the newest at index 0 and selected,
// and the oldest dropped. Each row reads as the GeneralDate text, a colon and the description.
// Adding one with limit 1 trims the box to that one.
TEST(EventBox, keeps_the_newest_on_top_selected_and_at_most_the_limit)
{
    EventBox box;
    EXPECT_TRUE(box.isHidden());
    const QDateTime t0(QDate(2026, 1, 2), QTime(3, 4, 5));
    for (int i = 0; i < 4; ++i)
        box.addEvent(t0.addSecs(i), QStringLiteral("event %1").arg(i), 3);

    EXPECT_FALSE(box.isHidden());
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.itemText(0), GeneralDate::toText(t0.addSecs(3)) + QStringLiteral(": event 3"));
    EXPECT_EQ(box.itemText(2), GeneralDate::toText(t0.addSecs(1)) + QStringLiteral(": event 1"));

    box.addEvent(t0, QStringLiteral("after the limit fell"), 1);
    ASSERT_EQ(box.count(), 1);
    EXPECT_TRUE(box.itemText(0).endsWith(QStringLiteral("after the limit fell")));
}

// setClock pins the time. Tick one emits one record-button refresh and sixteen viewer refreshes;
// tick two adds a record refresh but no viewer refreshes.
TEST(MainFormTimers, refresh_updates_the_record_button_each_tick_and_viewer_buttons_every_other)
{
    int recRefreshes = 0;
    QList<int> hledRefreshes;
    QString clock;
    MainFormTimers timers;
    QObject::connect(&timers, &MainFormTimers::clockTextChanged, &timers,
                     [&](const QString &t) { clock = t; });
    QObject::connect(&timers, &MainFormTimers::recToggleRefreshDue, &timers,
                     [&] { ++recRefreshes; });
    QObject::connect(&timers, &MainFormTimers::viewerButtonRefreshDue, &timers,
                     [&](int i) { hledRefreshes.append(i); });
    const QDateTime now(QDate(2026, 5, 6), QTime(7, 8, 9));
    timers.setClock([now] { return now; });

    timers.clockTick();
    EXPECT_EQ(clock, GeneralDate::toText(now));

    timers.refreshTick();
    EXPECT_EQ(recRefreshes, 1);
    EXPECT_EQ(hledRefreshes.size(), 16);
    timers.refreshTick();
    EXPECT_EQ(recRefreshes, 2);
    EXPECT_EQ(hledRefreshes.size(), 16);
    // Ticks 3 to 100 (the loop runs 98 times), after which the counter is back at 0.
    for (int i = 2; i < 100; ++i)
        timers.refreshTick();
    EXPECT_EQ(timers.refreshCount(), 0); // wrapped from 100
}

// Each box is keyed by camera and cause: a repeat is refused while its box is open, and another
// camera or another cause opens its own box. The boxes are QMessageBox children named
// recordWarning.
TEST(RecordWarningBoxes, one_box_per_camera_and_cause_while_it_is_open)
{
    QWidget owner;
    RecordWarningBoxes boxes;
    const QString full = QStringLiteral("Can't save avi file to disk!");
    const QString missing = QStringLiteral("Can't create file!");

    EXPECT_TRUE(boxes.show(&owner, 5, QStringLiteral("Save file error"), full));
    EXPECT_FALSE(boxes.show(&owner, 5, QStringLiteral("Save file error"), full)); // a repeat
    EXPECT_TRUE(boxes.show(&owner, 6, QStringLiteral("Save file error"), full));
    EXPECT_TRUE(boxes.show(&owner, 5, QStringLiteral("Create file error"), missing));
    EXPECT_EQ(boxes.openCount(), 3);
    EXPECT_EQ(owner.findChildren<QMessageBox *>(QStringLiteral("recordWarning")).size(), 3);

    // Once the operator has closed it, the next failure of that kind is shown again.
    for (QMessageBox *box : owner.findChildren<QMessageBox *>(QStringLiteral("recordWarning"))) {
        // The box text shows the camera as " 5: ", so only camera 5's full-disk box is closed, and
        // only that key can open again.
        if (box->text().contains(full) && box->text().contains(QStringLiteral(" 5: ")))
            box->close();
    }
    EXPECT_EQ(boxes.openCount(), 2);
    EXPECT_TRUE(boxes.show(&owner, 5, QStringLiteral("Save file error"), full));
    EXPECT_EQ(boxes.openCount(), 3);
}

} // namespace

namespace
{

// A command no control of the design reaches is a button that silently does nothing.
TEST(PanelCommands, every_command_is_reached_by_exactly_one_control_of_the_design)
{
    // Counts, for each command, the design controls whose key maps to it; controls whose key is
    // not a panel command are skipped.
    std::map<PanelCommand, int> reached;
    for (const MainFormDesign::Control &control : MainFormDesign::panelControls()) {
        if (const auto button = PanelCommands::byKey(QString::fromLatin1(control.key)))
            ++reached[button->command];
    }
    // Walks the command values from Record to Layout16; a command that no control reaches shows a
    // count of 0, and one reached twice shows 2.
    for (int c = int(PanelCommand::Record); c <= int(PanelCommand::Layout16); ++c)
        EXPECT_EQ(reached[PanelCommand(c)], 1) << "command " << c;
}

struct PanelClickCase {
    const char *key;
    PanelCommand command;
};

class PanelClick : public ::testing::TestWithParam<PanelClickCase>
{
};

// A PictureButton's clicked signal is emitted directly; any other control is taken as a
// QPushButton and clicked. Exactly one commandIssued, carrying the row's command, must follow.
TEST_P(PanelClick, a_click_on_the_control_issues_its_command)
{
    QWidget window;
    MainPanel panel(&window);
    QSignalSpy issued(&panel, &MainPanel::commandIssued);
    QWidget *control = window.findChild<QWidget *>(QString::fromLatin1(GetParam().key));
    ASSERT_NE(control, nullptr);
    if (auto *picture = qobject_cast<PictureButton *>(control))
        emit picture->clicked();
    else
        qobject_cast<QPushButton *>(control)->click();
    ASSERT_EQ(issued.count(), 1);
    EXPECT_EQ(issued.at(0).at(0).value<PanelCommand>(), GetParam().command);
}

// The rows take one control of each kind: the record toggle, a layout button, the exit button and
// the normal-layout push button.
INSTANTIATE_TEST_SUITE_P(Windows, PanelClick,
                         ::testing::Values(PanelClickCase{"RecToggle", PanelCommand::Record},
                                           PanelClickCase{"VL13Btn", PanelCommand::Layout13},
                                           PanelClickCase{"ExitBtn", PanelCommand::Exit},
                                           PanelClickCase{"NormalLayoutBtn",
                                                          PanelCommand::ShowPanel}),
                         [](const auto &row) { return std::string(row.param.key); });

} // namespace
