// SPDX-License-Identifier: MIT
#include "ViewerAreaPlacement.h"

#include "LayoutNS.h"
#include "TwipRect.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace
{

QMargins ownFrameMargins(const QWidget &window)
{
    // The margins are the distance from the inner geometry out to the frame; they are zero while
    // the window has no decoration.
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

// The window is the parent, so this object lives and dies with it; it watches the window's events.
ViewerAreaPlacement::ViewerAreaPlacement(QWidget *window, FrameMargins frameMargins)
    : QObject(window), m_window(window),
      m_frameMargins(frameMargins ? std::move(frameMargins) : FrameMargins(ownFrameMargins))
{
    window->installEventFilter(this);
}

void ViewerAreaPlacement::place()
{
    const std::shared_ptr<PanelLayout> layout = LayoutNS::getPanelLayout();
    const QScreen *screen =
        m_window->screen() != nullptr ? m_window->screen() : QGuiApplication::primaryScreen();
    // Without a panel layout or a screen the window is not moved.
    if (!layout || screen == nullptr)
        return;
    constexpr int t = TwipRect::kTwipsPerPixel;
    const QMargins margins = m_frameMargins(*m_window);
    const QSize frameSize = m_window->size().grownBy(margins);
    // Sizes go into twips for the layout and the position comes back in pixels. For example, an
    // 800 x 600 pixel frame is 12000 x 9000 twips.
    const QSize screenTwips = screen->geometry().size() * t;
    // move() positions a window by its frame's top left corner.
    m_window->move(layout->sideWindowPosition(frameSize * t, screenTwips) / t);
    // The margins used here are remembered, so eventFilter can place the window again only when
    // they change.
    m_placedWith = margins;
    m_placed = true;
}

bool ViewerAreaPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        const QEvent::Type type = event->type();
        // The first show places the window. After that, moves, resizes and shows place it again
        // only if the margins differ from those remembered, so a move by the user with an
        // unchanged frame stays.
        if (type == QEvent::Show && !m_placed)
            place();
        else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
                 m_placed && m_frameMargins(*m_window) != m_placedWith)
            place();
    }
    // Events are never consumed; the window still gets each one.
    return QObject::eventFilter(watched, event);
}
