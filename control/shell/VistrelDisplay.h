// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"
#include "PaneGrid.h"
#include "SessionHost.h"
#include "VistrelStatusBar.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavlin
{

class PicturePane;
class SizingBorder;
struct VistrelState;

// What the control shows: its pictures in one pane or a 2x2, 3x3 or 4x4 grid, the status bar
// (also shown while the pointer rests over the bottom of the panes), the sizing (actual size,
// the sizing border, a width at 4:3), what the next picture is decoded for, and the
// background the panes leave uncovered.
//
// A child widget laid over the whole control, so its coordinates are the control's; the
// control (Vistrel) owns it, keeps the property values it reads, fires the events and talks to
// the camera. It lays out in the control's contents rectangle (inside the sizing border).
// Window thread only.
class VistrelDisplay : public QWidget
{
    Q_OBJECT
public:
    // The outcome of showing a picture.
    enum class Shown { NoPane, Failed, OnPane };

    VistrelDisplay(QWidget &control, const VistrelState &state);
    ~VistrelDisplay() override;

    int PaneCount() const { return m_grid.Count(); }
    bool HasPanes() const { return !m_grid.empty(); }
    PicturePane *Pane(int index) const;
    const std::vector<PicturePane *> &Panes() const { return m_grid.Panes(); }
    int CurrentPane() const { return m_currentPane; }
    bool Zoomed() const { return m_grid.ZoomedPane() >= 0; }
    VistrelStatusBar *StatusBar() const { return m_statusBar; }
    // Pictures handed to the display since creation, and those of them decoded and shown.
    uint64_t PicturesReceived() const { return m_picturesReceived; }
    uint64_t PicturesDisplayed() const { return m_picturesDisplayed; }

    // The control's window: the status bar is made when it is created; the panes and the
    // status bar go when it is destroyed (the pane count is kept for the next window).
    void CreateStatusBar();
    void DestroyWindowParts();

    // The pane count to restore when the window is created, or to set up then.
    int Splits() const { return m_splits; }
    void SetSplits(int count) { m_splits = count; }
    // Rebuilds `count` panes (one in actual size); returns the count set up.
    int SetupPanes(int count);
    void LayoutPanes();

    void SetActualSize(bool on) { m_actualSize = on; }
    bool ActualSize() const { return m_actualSize; }
    void SetResizable(bool on);
    bool Resizable() const { return m_resizable; }
    void SetStatusBarVisible(bool on);
    bool StatusBarVisible() const { return m_statusBarVisible; }
    // Actual size: the control as wide as the camera's picture at a resolution index; nothing
    // for an index outside the table. `version506`: the camera is of version 506 or later.
    void ResizeToResolution(int index, bool version506);
    // The control `width` pixels wide at 4:3, plus the status bar while it is shown.
    void ResizeToWidth(int width);

    // The display steps for one picture: the pane whose turn it is shows it, from the stream
    // worker's decode (`decoded`) when that still suits the pane.
    Shown ShowPicture(const QByteArray &jpeg, const WorkerDecodedFrame *decoded);
    // An RTSP camera's picture, decoded already; false when there is no pane to show it.
    bool ShowDecodedPicture(std::shared_ptr<const DecodedPicture> picture);
    void ShowFrameRate(int frameRateX100);
    // What the pane whose turn it is next would decode for; nothing while there are no panes.
    DisplayTarget NextPaneTarget() const;

    // The camera clock minus the computer clock, in seconds, for the overlay clock.
    void SetClockOffsetSeconds(int64_t seconds) { m_clockOffsetSec.store(seconds); }

signals:
    void LeftPressed(PicturePane *pane, QPoint pos);
    void RightPressed(PicturePane *pane, QPoint pos);
    // What the next picture is decoded for may have changed.
    void DisplayTargetChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The pane the next picture goes to, with its orientation and overlay text set; null
    // while there are no panes.
    PicturePane *PaneForNextPicture();
    // Shows the picture on `pane`, from the worker's decode when that suits the pane. False
    // when the picture could not be decoded (the pane is unchanged).
    bool ShowOnPane(PicturePane &pane, const QByteArray &jpeg, const WorkerDecodedFrame *decoded);
    // Where the panes go: the control's content less the status bar while that is shown.
    QRect PaneArea() const;
    int StatusBarHeightInLayout() const;
    void OnPaneDoubleClicked(PicturePane *pane);
    void OnPaneMouseMoved(PicturePane *pane, QPoint pos);
    void OnHoverRested();
    void OnStatusBarFocusLost();

    QWidget &m_control;
    const VistrelState &m_state;
    PaneGrid m_grid{*this};
    QPointer<VistrelStatusBar> m_statusBar;
    JpegDecoder m_decoder;
    int m_splits = 1; // pane count to restore when the window is created
    uint32_t m_pictureCounter = 0;
    uint64_t m_picturesReceived = 0;
    uint64_t m_picturesDisplayed = 0;
    int m_currentPane = 0;
    bool m_actualSize = false;
    bool m_statusBarVisible = false;
    bool m_resizable = false;
    SizingBorder *m_sizingBorder = nullptr; // a child widget of the control
    QTimer m_hoverTimer;
    QPoint m_hoverPos;
    QPointer<PicturePane> m_hoverPane;
    std::atomic<int64_t> m_clockOffsetSec{0};
    // The overlay clock as last formatted: pictures come many times a second, the text changes
    // once a second.
    struct ClockText {
        int64_t second = INT64_MIN; // seconds since the epoch, clock offset included
        int32_t dateFormat = -1;
        int32_t timeFormat = -1;
        QString text;
    };
    ClockText m_clockText;
};

} // namespace tavlin
