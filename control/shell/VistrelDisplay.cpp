// SPDX-License-Identifier: MIT
#include "VistrelDisplay.h"

#include "DateTimeText.h"
#include "OleColor.h"
#include "PicturePane.h"
#include "SizingBorder.h"
#include "VistrelState.h"
#include "WorkerJpegDecoder.h"

#include <QCursor>
#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <array>

namespace tavlin
{

namespace
{

// Control widths by resolution index for the actual-size view.
constexpr std::array<int, 8> kCameraWidths = {176, 352, 320, 640, 128, 160, 704, 1280};

} // namespace

VistrelDisplay::VistrelDisplay(QWidget &control, const VistrelState &state)
    : QWidget(&control), m_control(control), m_state(state)
{
    setObjectName(QStringLiteral("VistrelDisplay"));
    // The paint event fills the whole rect() every time, so Qt does not need to erase the
    // background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The timer fires once, 400 ms after its last start. Each pane mouse move restarts it, so
    // OnHoverRested runs only after the pointer has stopped moving for that long.
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(400);
    connect(&m_hoverTimer, &QTimer::timeout, this, &VistrelDisplay::OnHoverRested);
    // Made after this widget, so its frame lies over the display's edges.
    m_sizingBorder = new SizingBorder(control);
}

VistrelDisplay::~VistrelDisplay()
{
    // The timer is stopped so OnHoverRested cannot run while the display is being torn down.
    m_hoverTimer.stop();
    // Qt hides a top-level control's panes while it destroys the widget, after our members.
    for (PicturePane *p : m_grid.Panes())
        disconnect(p, &PicturePane::DisplayChanged, this, nullptr);
}

// ---- window creation and destruction --------------------------------------------------

void VistrelDisplay::CreateStatusBar()
{
    // The sizing border has existed since construction; each time the window's parts are made, it
    // is switched to the stored resizable setting.
    m_sizingBorder->SetOn(m_resizable);
    // The bar is a Qt child of this widget. m_statusBar is a QPointer, so it reads null once the
    // bar has been deleted.
    m_statusBar = new VistrelStatusBar(this);
    m_statusBar->SetPaneText(VistrelStatusBar::Status,
                             m_state.open == 1 ? QStringLiteral("Open") : QStringLiteral("Close"));
    // An open value of 1 shows Open and any other value Close. A rotate of 1 to 3 shows Rotate,
    // and anything else, including 0 and 4, shows Normal.
    m_statusBar->SetPaneText(VistrelStatusBar::RotatePane,
                             m_state.rotate >= 1 && m_state.rotate <= 3 ? QStringLiteral("Rotate")
                                                                        : QStringLiteral("Normal"));
    // When the bar loses focus, OnStatusBarFocusLost hides it if it was only popped up by
    // hovering.
    connect(m_statusBar, &VistrelStatusBar::FocusLost, this, &VistrelDisplay::OnStatusBarFocusLost);
    m_statusBar->setVisible(m_statusBarVisible);
}

void VistrelDisplay::DestroyWindowParts()
{
    // Deleting through the QPointer also nulls it, so every later check sees no status bar.
    delete m_statusBar;
    m_grid.Clear();
    // The next window's first picture goes to pane 0. The pane count itself stays in m_splits.
    m_pictureCounter = 0;
}

// ---- panes ----------------------------------------------------------------------------

PicturePane *VistrelDisplay::Pane(int index) const
{
    return m_grid.Pane(index);
}

int VistrelDisplay::SetupPanes(int count)
{
    // Actual size forces a single pane whatever count was asked for, and that forced count is the
    // one stored and returned.
    if (m_actualSize)
        count = 1;
    m_grid.Rebuild(count);
    // The round robin restarts, so the next picture goes to pane 0.
    m_currentPane = 0;
    m_pictureCounter = 0;
    // Each pane in the rebuilt grid gets the state's decoding and overlay settings, and its mouse
    // and display signals are routed through this display.
    for (PicturePane *p : m_grid.Panes()) {
        p->SetDecodeAtShownSize(m_state.decodeAtShownSize);
        p->SetFitText(m_state.fitOverlayText);
        connect(p, &PicturePane::LeftPressed, this, &VistrelDisplay::LeftPressed);
        connect(p, &PicturePane::RightPressed, this, &VistrelDisplay::RightPressed);
        connect(p, &PicturePane::DoubleClicked, this, &VistrelDisplay::OnPaneDoubleClicked);
        connect(p, &PicturePane::MouseMoved, this, &VistrelDisplay::OnPaneMouseMoved);
        connect(p, &PicturePane::DisplayChanged, this, &VistrelDisplay::DisplayTargetChanged);
    }
    m_splits = count;
    if (m_statusBar != nullptr) {
        // The side is repeated on both sides of the X, so a side of 3 reads "3 X 3".
        m_statusBar->SetPaneText(VistrelStatusBar::LayoutPane,
                                 QStringLiteral("%1 X %1").arg(PaneGrid::SideOf(count)));
        // The bar is raised so the panes just built do not paint over it.
        m_statusBar->raise();
    }
    LayoutPanes();
    // The pane whose turn is next has changed, so listeners may need a different decode target.
    emit DisplayTargetChanged();
    return count;
}

int VistrelDisplay::StatusBarHeightInLayout() const
{
    // A bar that is missing, or hidden by setting, takes no room. A bar popped up by hovering
    // therefore lies over the panes instead of shrinking them.
    return m_statusBar != nullptr && m_statusBarVisible ? m_statusBar->BarHeight() : 0;
}

QRect VistrelDisplay::PaneArea() const
{
    // For example, 640x480 contents with a 20-pixel bar give a pane area of 640x460 at the same
    // top-left.
    return m_control.contentsRect().adjusted(0, 0, 0, -StatusBarHeightInLayout());
}

void VistrelDisplay::LayoutPanes()
{
    const QRect content = m_control.contentsRect();
    if (m_statusBar != nullptr) {
        const int h = m_statusBar->BarHeight();
        // bottom()+1 is the first row below the content, so with rows 0..479 and a height of 20
        // the bar spans rows 460..479. It is placed there even while hidden, so a hover popup
        // appears in the right spot.
        m_statusBar->setGeometry(content.left(), content.bottom() + 1 - h, content.width(), h);
    }
    m_grid.Layout(PaneArea(), content.height());
    if (m_statusBar != nullptr)
        m_statusBar->raise();
}

void VistrelDisplay::OnPaneDoubleClicked(PicturePane *p)
{
    // A double-click toggles zoom for the clicked pane within the current pane area.
    m_grid.ToggleZoom(p->Index(), PaneArea(), m_control.contentsRect().height());
    if (m_statusBar != nullptr)
        m_statusBar->raise();
}

// ---- sizing ---------------------------------------------------------------------------

void VistrelDisplay::SetResizable(bool on)
{
    m_resizable = on;
    m_sizingBorder->SetOn(on);
    // The panes are laid out again because the contents rectangle may change with the border.
    LayoutPanes();
}

void VistrelDisplay::SetStatusBarVisible(bool on)
{
    // The flag is stored first, so StatusBarHeightInLayout sees the new setting when LayoutPanes
    // runs.
    m_statusBarVisible = on;
    if (m_statusBar != nullptr)
        m_statusBar->setVisible(on);
    LayoutPanes();
}

void VistrelDisplay::ResizeToResolution(int index, bool version506)
{
    // An index outside 0..7 leaves the size unchanged.
    if (index < 0 || index >= static_cast<int>(kCameraWidths.size()))
        return;
    // Index 6 is 704 x 576 on a camera of version 506 or later, 1280 x 960 before.
    if (index == 6 && !version506) {
        ResizeToWidth(1280);
        return;
    }
    // For example, index 1 gives 352 pixels wide.
    ResizeToWidth(kCameraWidths.at(static_cast<size_t>(index)));
}

void VistrelDisplay::ResizeToWidth(int width)
{
    // Widened: a host may put any width, and Qt caps a widget's size at QWIDGETSIZE_MAX.
    const qint64 height = qint64{width} * 3 / 4 + StatusBarHeightInLayout();
    // For example, width 640 with a shown 20-pixel bar gives a height of 480 + 20 = 500.
    m_control.resize(width, static_cast<int>(std::min<qint64>(height, QWIDGETSIZE_MAX)));
    // This tells layouts holding the control that its size hint may have changed.
    m_control.updateGeometry();
}

void VistrelDisplay::paintEvent(QPaintEvent *)
{
    // Only the slivers the pane grid leaves uncovered show through.
    QPainter painter(this);
    // The back color is converted from its OLE form on every paint, so a changed state shows at
    // the next repaint.
    painter.fillRect(rect(), OleColorToQColor(m_state.backColor));
}

// ---- status bar hover -----------------------------------------------------------------

void VistrelDisplay::OnPaneMouseMoved(PicturePane *p, QPoint pos)
{
    // Hovering pops up the bar only when one exists, statusBarCtrl is not 2, the bar is not set to
    // stay shown, and it is not already up.
    if (m_statusBar == nullptr || m_state.statusBarCtrl == 2 || m_statusBarVisible ||
        m_statusBar->isVisible())
        return;
    m_hoverPane = p;
    // The position is kept in this widget's coordinates, which are the control's, so it can be
    // compared with the contents rectangle later.
    m_hoverPos = p->mapTo(this, pos);
    m_hoverTimer.start();
}

void VistrelDisplay::OnHoverRested()
{
    // These are checked again because the settings may have changed during the 400 ms wait.
    if (m_statusBar == nullptr || m_state.statusBarCtrl == 2 || m_statusBarVisible)
        return;
    const QPoint now = mapFromGlobal(QCursor::pos());
    const bool cursorKnown = rect().contains(now);
    // The live pointer position is preferred. When it lies outside this widget, the last moved-to
    // position is used instead.
    const QPoint at = cursorKnown ? now : m_hoverPos;
    // Only a rest in the bottom BarHeight rows pops the bar up. With a content bottom of 479 and a
    // height of 20, y must be 460 or more.
    if (at.y() <= m_control.contentsRect().bottom() - m_statusBar->BarHeight())
        return;
    m_statusBar->raise();
    m_statusBar->show();
    // Taking focus lets OnStatusBarFocusLost hide the bar again once focus moves away.
    m_statusBar->setFocus(Qt::OtherFocusReason);
}

void VistrelDisplay::OnStatusBarFocusLost()
{
    // A bar set to stay visible is left alone.
    if (m_statusBar != nullptr && !m_statusBarVisible)
        m_statusBar->hide();
}

// ---- the display steps --------------------------------------------------------------

VistrelDisplay::Shown VistrelDisplay::ShowPicture(const QByteArray &jpeg,
                                                  const WorkerDecodedFrame *decoded)
{
    PicturePane *current = PaneForNextPicture();
    if (current == nullptr)
        return Shown::NoPane;
    // This counts every picture that found a pane, shown or not. NoPane returns before counting.
    ++m_picturesReceived;
    const bool shown = ShowOnPane(*current, jpeg, decoded);
    // A hidden pane keeps the picture for its next show instead of decoding it.
    if (shown && !current->HasPendingPicture())
        ++m_picturesDisplayed;
    // The counter advances even after a failed decode, so the next picture still goes to the next
    // pane.
    ++m_pictureCounter;
    // The turn has moved to another pane, whose decode target may differ.
    emit DisplayTargetChanged();
    return shown ? Shown::OnPane : Shown::Failed;
}

bool VistrelDisplay::ShowDecodedPicture(std::shared_ptr<const DecodedPicture> picture)
{
    PicturePane *pane = PaneForNextPicture();
    if (pane == nullptr)
        return false;
    ++m_picturesReceived;
    // An already decoded picture comes without JPEG bytes, so an empty array is passed.
    pane->ShowDecoded(QByteArray(), std::move(picture), m_decoder);
    ++m_picturesDisplayed;
    ++m_pictureCounter;
    return true;
}

void VistrelDisplay::ShowFrameRate(int frameRateX100)
{
    // Frame rates are ignored while there is no status bar.
    if (m_statusBar != nullptr)
        m_statusBar->SetPaneText(VistrelStatusBar::Index, FormatFrameRate(frameRateX100));
}

PicturePane *VistrelDisplay::PaneForNextPicture()
{
    if (m_grid.empty())
        return nullptr;
    const int count = PaneCount();
    // Pictures go round robin: with 4 panes, counter values 0,1,2,3,4 pick panes 0,1,2,3,0. The
    // counter is an unsigned 32-bit value and wraps to 0.
    m_currentPane = static_cast<int>(m_pictureCounter % static_cast<uint32_t>(count));
    PicturePane *current = m_grid.Pane(m_currentPane);
    if (count > 1) {
        // The pane before the current one (the last pane when the current one is 0) goes back to
        // black text. The state's font color thus moves along with the turn.
        PicturePane *previous = m_grid.Pane((m_currentPane + count - 1) % count);
        previous->SetTextColor(Qt::black);
    }
    current->SetOrientation(m_state.rotate);
    current->SetTextColor(OleColorToQColor(m_state.fontColor));
    // The clock is formatted only for the texts that show it, and once a second: this runs
    // for every picture.
    const auto when = [this]() -> const QString & {
        // Camera time is the computer's epoch seconds plus the offset set through
        // SetClockOffsetSeconds, read atomically.
        const int64_t second = QDateTime::currentSecsSinceEpoch() + m_clockOffsetSec.load();
        ClockText &clock = m_clockText;
        // The text is formatted again only when the second or either format has changed. Otherwise
        // the cached text is returned by reference.
        if (second != clock.second || m_state.dateFormat != clock.dateFormat ||
            m_state.timeFormat != clock.timeFormat) {
            clock.text = FormatDateTime(QDateTime::fromSecsSinceEpoch(second), m_state.dateFormat,
                                        m_state.timeFormat);
            clock.second = second;
            clock.dateFormat = m_state.dateFormat;
            clock.timeFormat = m_state.timeFormat;
        }
        return clock.text;
    };
    // A showText of -1 clears the overlay and 1 shows the camera name. 2 and 4 show the clock, and
    // any other value shows the name, two spaces, then the clock.
    switch (m_state.showText.load()) {
    case -1:
        current->SetOverlayText({});
        break;
    case 1:
        current->SetOverlayText(m_state.camName);
        break;
    case 2:
    case 4:
        current->SetOverlayText(when());
        break;
    default:
        current->SetOverlayText(m_state.camName + QLatin1String("  ") + when());
        break;
    }
    return current;
}

bool VistrelDisplay::ShowOnPane(PicturePane &pane, const QByteArray &jpeg,
                                const WorkerDecodedFrame *decoded)
{
    // A decode made for a pane that has since been hidden or resized is not used: the pane
    // decodes the bytes as it would have without the worker.
    const bool fits =
        decoded != nullptr && decoded->target.decode && decoded->target == pane.DecodeTarget();
    if (!fits)
        return pane.ShowPicture(jpeg, m_decoder);
    if (!decoded->picture)
        return false; // rejected by the same decoder the pane uses
    // Only the control's own worker decoder makes the pictures that reach here.
    const auto &made = static_cast<const WorkerPicture &>(*decoded->picture);
    // This aliasing shared_ptr shares ownership of the whole worker picture but points at its
    // picture member. That member therefore lives as long as the pane holds it.
    pane.ShowDecoded(jpeg, std::shared_ptr<const DecodedPicture>(decoded->picture, &made.picture),
                     m_decoder);
    return true;
}

DisplayTarget VistrelDisplay::NextPaneTarget() const
{
    // With no panes, a default-constructed target is returned.
    if (m_grid.empty())
        return {};
    const auto count = static_cast<uint32_t>(PaneCount());
    // This uses the same modulo as PaneForNextPicture, but moves neither m_currentPane nor any
    // pane setting.
    return m_grid.Pane(static_cast<int>(m_pictureCounter % count))->DecodeTarget();
}

} // namespace tavlin
