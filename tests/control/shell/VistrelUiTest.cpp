// SPDX-License-Identifier: MIT
#include "VistrelUi.h"
#include "CaptureRecorder.h"
#include "PicturePane.h"
#include "RecordDialog.h"
#include "SessionHost.h"
#include "SizingBorder.h"
#include "Vistrel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

// A control with its window: the menus act on its panes and status bar.
class VistrelUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control.resize(640, 480);
        control.show();
        ASSERT_TRUE(control.WindowExists());
    }
    QStringList texts(QMenu *menu)
    {
        QStringList out;
        for (const QAction *action : menu->actions())
            out << action->text();
        return out;
    }
    Vistrel control;
};

} // namespace

TEST_F(VistrelUiTest, del_menu_answers_and_removes_through_the_control)
{
    EXPECT_EQ(control.DelMenu(10, 0).toString(), "S_FALSE");
    EXPECT_EQ(control.DelMenu(2, 3).toString(), "S_OK");
    control.Ui().Menu().ApplyRemovals();
    EXPECT_EQ(texts(control.Ui().Menu().PaneMenu(VistrelMenu::Pane::Splits)),
              QStringList({"1 X 1", "2 X 2", "4 X 4"}));
    EXPECT_EQ(control.DelMenu(0, 0).toString(), "S_OK");
    EXPECT_TRUE(control.Ui().Menu().Suppressed());
}

TEST_F(VistrelUiTest, camera_reports_build_the_menus)
{
    CapabilityInfo info;
    info.hasResolution = true;
    info.resolutionMask = 40;
    control.CapabilityRead("Resolution=40", info);
    control.UserLevelReported(1, "guest");
    VistrelMenu &menu = control.Ui().Menu();
    EXPECT_EQ(texts(menu.PaneMenu(VistrelMenu::Pane::Resolution)),
              QStringList({"640 X 480", "320 X 240"}));
    EXPECT_FALSE(menu.Action(57647)->isEnabled());
    EXPECT_EQ(menu.Action(VistrelMenu::kIAm)->text(), "Welcome! guest");
}

TEST_F(VistrelUiTest, view_commands_change_the_control_and_its_check_marks)
{
    VistrelMenu &menu = control.Ui().Menu();
    menu.Action(57446)->trigger(); // 2 X 2
    EXPECT_EQ(control.PaneCount(), 4);
    EXPECT_TRUE(menu.Action(57446)->isChecked());
    const bool bar = control.StatusBarVisible();
    menu.Action(VistrelMenu::kStatusBar)->trigger();
    EXPECT_EQ(control.StatusBarVisible(), !bar);
    EXPECT_EQ(menu.Action(VistrelMenu::kStatusBar)->isChecked(), !bar);
    menu.Action(VistrelMenu::kActualSize)->trigger();
    EXPECT_EQ(control.PaneCount(), 1);
    EXPECT_FALSE(menu.Action(57447)->isEnabled());
    menu.Action(57447)->activate(QAction::Trigger);
    EXPECT_EQ(control.PaneCount(), 1);
}

namespace
{

// Sends one mouse event as the window system would deliver it to `target`.
void sendMouse(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A control of 320 x 240 at (20, 20) inside an 800 x 600 container window.
class VistrelResizable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(800, 600);
        control = new Vistrel(&host);
        control->setGeometry(20, 20, 320, 240);
        host.show();
        ASSERT_TRUE(control->WindowExists());
        border = control->findChild<SizingBorder *>();
        ASSERT_NE(border, nullptr);
    }
    QAction *item() { return control->Ui().Menu().Action(VistrelMenu::kResizable); }
    // Presses at `from` (control coordinates), moves by `delta` and releases.
    void drag(QPoint from, QPoint delta)
    {
        const QPoint start = control->mapToGlobal(from);
        sendMouse(border, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendMouse(border, QEvent::MouseMove, start + delta / 2, Qt::NoButton, Qt::LeftButton);
        sendMouse(border, QEvent::MouseMove, start + delta, Qt::NoButton, Qt::LeftButton);
        sendMouse(border, QEvent::MouseButtonRelease, start + delta, Qt::LeftButton, Qt::NoButton);
    }

    QWidget host;
    Vistrel *control = nullptr; // owned by host
    SizingBorder *border = nullptr;
};

} // namespace

TEST_F(VistrelResizable, toggle_frames_the_content_and_the_check_follows)
{
    EXPECT_FALSE(item()->isChecked());
    EXPECT_EQ(control->Pane(0)->geometry(), control->rect());

    item()->trigger();
    const int frame = SizingBorder::kFrameWidth;
    const QRect content = control->rect().adjusted(frame, frame, -frame, -frame);
    EXPECT_TRUE(control->Resizable());
    EXPECT_TRUE(item()->isChecked());
    EXPECT_EQ(control->contentsRect(), content);
    EXPECT_EQ(control->Pane(0)->geometry(), content);
    EXPECT_TRUE(border->isVisible());
    control->SetStatusBarVisible(true);
    EXPECT_EQ(control->StatusBar()->geometry().bottom(), content.bottom());
    EXPECT_EQ(control->StatusBar()->geometry().left(), content.left());
    control->SetStatusBarVisible(false);

    item()->trigger();
    EXPECT_FALSE(control->Resizable());
    EXPECT_FALSE(item()->isChecked());
    EXPECT_EQ(control->contentsRect(), control->rect());
    EXPECT_EQ(control->Pane(0)->geometry(), control->rect());
    EXPECT_FALSE(border->isVisible());
    // Without the border its edges resize nothing.
    drag(QPoint(318, 238), QPoint(50, 50));
    EXPECT_EQ(control->geometry(), QRect(20, 20, 320, 240));
}

TEST_F(VistrelResizable, edges_and_corners_show_resize_cursors)
{
    item()->trigger();
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {{{318, 238}, Qt::SizeFDiagCursor}, {{1, 1}, Qt::SizeFDiagCursor},
                 {{318, 1}, Qt::SizeBDiagCursor},   {{1, 120}, Qt::SizeHorCursor},
                 {{160, 238}, Qt::SizeVerCursor},   {{310, 236}, Qt::SizeFDiagCursor}};
    for (const auto &c : cases) {
        sendMouse(border, QEvent::MouseMove, control->mapToGlobal(c.at), Qt::NoButton,
                  Qt::NoButton);
        EXPECT_EQ(border->cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
    EXPECT_EQ(border->EdgesAt(QPoint(160, 120)), Qt::Edges());
}

struct DragCase {
    const char *name;
    QPoint from; // in control coordinates, on the frame
    QPoint delta;
    QRect expected; // the control's geometry in its container afterwards
};

class VistrelResizableDrag : public VistrelResizable, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(VistrelResizableDrag, resizes_the_control_within_its_container)
{
    const DragCase &c = GetParam();
    item()->trigger();
    drag(c.from, c.delta);
    EXPECT_EQ(control->geometry(), c.expected);
    // An ordinary resize: the panes fill the new content and the frame follows the edges.
    EXPECT_EQ(control->Pane(0)->geometry(), control->contentsRect());
    EXPECT_EQ(border->geometry(), control->rect());
    EXPECT_EQ(border->EdgesAt(QPoint(control->width() - 1, control->height() - 1)),
              Qt::RightEdge | Qt::BottomEdge);
}

const QSize kMinimum(64 + 2 * SizingBorder::kFrameWidth, 48 + 2 * SizingBorder::kFrameWidth);

INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelResizableDrag,
    ::testing::Values(
        DragCase{"bottom_right_corner_grows", {318, 238}, {60, 40}, QRect(20, 20, 380, 280)},
        DragCase{"top_left_corner_moves_the_origin", {1, 1}, {-10, 30}, QRect(10, 50, 330, 210)},
        DragCase{"right_edge_only_widens", {319, 120}, {100, 100}, QRect(20, 20, 420, 240)},
        DragCase{"stops_at_the_container_edge", {318, 238}, {2000, 2000}, QRect(20, 20, 780, 580)},
        DragCase{"stops_at_the_minimum_size",
                 {318, 238},
                 {-1000, -1000},
                 QRect(QPoint(20, 20), kMinimum)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VistrelResizable, actual_size_greys_the_item_and_the_border_outlives_the_window)
{
    control->Ui().Menu().Action(VistrelMenu::kActualSize)->trigger();
    EXPECT_FALSE(item()->isEnabled());
    control->Ui().Execute(VistrelMenu::kResizable);
    EXPECT_FALSE(control->Resizable());
    control->Ui().Menu().Action(VistrelMenu::kActualSize)->trigger();
    EXPECT_TRUE(item()->isEnabled());

    item()->trigger();
    control->windowHandle()->destroy(); // the native window goes; the control stays
    ASSERT_FALSE(control->WindowExists());
    control->hide();
    control->show();
    ASSERT_TRUE(control->WindowExists());
    EXPECT_TRUE(control->Resizable());
    EXPECT_EQ(control->contentsRect(), control->rect().adjusted(4, 4, -4, -4));
    EXPECT_EQ(control->Pane(0)->geometry(), control->contentsRect());
}

namespace
{

struct PaneClickCase {
    const char *name;
    int statusBarCtrl;
    int pane;     // VistrelStatusBar::Pane
    int expected; // VistrelMenu::Pane shown, or -1 for none
};

class VistrelPaneClick : public VistrelUiTest, public ::testing::WithParamInterface<PaneClickCase>
{
protected:
    void TearDown() override
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
};

} // namespace

TEST_P(VistrelPaneClick, opens_the_menu_of_the_clicked_pane)
{
    const PaneClickCase &c = GetParam();
    CapabilityInfo info; // no lines: the default Resolution and Quality submenus
    control.CapabilityRead({}, info);
    control.SetStatusBarVisible(true);
    ASSERT_EQ(control.put_StatusBarCtrl(c.statusBarCtrl), VResult::ok());
    VistrelStatusBar *bar = control.StatusBar();
    const QRect paneRect =
        VistrelStatusBar::PaneRects(bar->width(), bar->height()).at(size_t(c.pane));
    sendMouse(bar, QEvent::MouseButtonPress, bar->mapToGlobal(paneRect.center()), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, bar->mapToGlobal(paneRect.center()), Qt::LeftButton,
              Qt::NoButton);

    VistrelMenu &menu = control.Ui().Menu();
    for (auto pane : {VistrelMenu::Pane::Resolution, VistrelMenu::Pane::Quality,
                      VistrelMenu::Pane::Splits, VistrelMenu::Pane::Rotate}) {
        QMenu *shown = menu.PaneMenu(pane);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->isVisible(), int(pane) == c.expected) << int(pane);
    }
    EXPECT_FALSE(menu.Menu()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelPaneClick,
    ::testing::Values(
        PaneClickCase{"resolution", 1, VistrelStatusBar::Res, int(VistrelMenu::Pane::Resolution)},
        PaneClickCase{"quality", 1, VistrelStatusBar::Qua, int(VistrelMenu::Pane::Quality)},
        PaneClickCase{"layout", 1, VistrelStatusBar::LayoutPane, int(VistrelMenu::Pane::Splits)},
        PaneClickCase{"rotate", 1, VistrelStatusBar::RotatePane, int(VistrelMenu::Pane::Rotate)},
        PaneClickCase{"status_pane_has_none", 1, VistrelStatusBar::Status, -1},
        PaneClickCase{"index_pane_has_none", 1, VistrelStatusBar::Index, -1},
        PaneClickCase{"ctrl_0_resolution", 0, VistrelStatusBar::Res, -1},
        PaneClickCase{"ctrl_0_rotate", 0, VistrelStatusBar::RotatePane, -1},
        PaneClickCase{"ctrl_2_layout", 2, VistrelStatusBar::LayoutPane, -1}),
    [](const auto &row) { return std::string(row.param.name); });

namespace
{

// Answers the next modal dialog with `act` once it is up; records whether one came.
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(RecordDialog &)> act) : m_act(std::move(act))
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            m_poll.stop();
            auto *dialog = qobject_cast<RecordDialog *>(modal);
            seen = dialog != nullptr;
            if (dialog != nullptr)
                m_act(*dialog);
            else
                modal->close();
        });
        m_poll.start();
    }
    bool seen = false;

private:
    std::function<void(RecordDialog &)> m_act;
    QTimer m_poll{this};
};

QPushButton *button(RecordDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST_F(VistrelUiTest, record_dialog_method_starts_what_was_checked_and_then_stops)
{
    CaptureRecorder &recorder = control.Recorder();
    {
        ModalAnswer answer([](RecordDialog &dialog) {
            dialog.findChild<QCheckBox *>(QStringLiteral("307"))->setChecked(true);
            button(dialog, QStringLiteral("Start"))->click();
        });
        // No level is asked for: a page's ordinary visitor may record what he sees.
        EXPECT_EQ(control.RecordDialog(), VResult::ok());
        EXPECT_TRUE(answer.seen);
    }
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_TRUE(recorder.Avi());
    EXPECT_FALSE(recorder.Download());
    EXPECT_EQ(control.Ui().Menu().Action(VistrelMenu::kRecord)->text(), "Stop Image Recording");

    // While recording, the method stops instead of asking.
    ModalAnswer unexpected([](RecordDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(control.RecordDialog(), VResult::ok());
    EXPECT_FALSE(recorder.IsRecording());
    QCoreApplication::processEvents();
    EXPECT_FALSE(unexpected.seen);
}

TEST_F(VistrelUiTest, record_dialog_cancel_starts_nothing)
{
    ModalAnswer answer([](RecordDialog &dialog) {
        dialog.findChild<QCheckBox *>(QStringLiteral("306"))->setChecked(true);
        button(dialog, QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(control.RecordDialog(), VResult::ok());
    EXPECT_TRUE(answer.seen);
    EXPECT_FALSE(control.Recorder().IsRecording());
}
