// SPDX-License-Identifier: MIT
#include "SizingBorder.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <qdrawutil.h>

#include <algorithm>
#include <limits>

namespace tavlin
{

namespace
{

// Content the frame always leaves, so the panes and the status bar keep some room.
constexpr QSize kMinimumContent(64, 48);

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool left = edges.testFlag(Qt::LeftEdge);
    const bool right = edges.testFlag(Qt::RightEdge);
    const bool top = edges.testFlag(Qt::TopEdge);
    const bool bottom = edges.testFlag(Qt::BottomEdge);
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

} // namespace

SizingBorder::SizingBorder(QWidget &control) : QWidget(&control), m_control(control)
{
    setObjectName(QStringLiteral("sizingBorder"));
    setMouseTracking(true); // the cursor changes before any button is pressed
    hide();
    control.installEventFilter(this);
}

void SizingBorder::SetOn(bool on)
{
    m_on = on;
    m_dragEdges = {};
    const int margin = on ? kFrameWidth : 0;
    // The content shrinks inside the frame, as a window's client area does inside a thick
    // frame: whatever the control lays out in contentsRect() stays clear of the border.
    m_control.setContentsMargins(margin, margin, margin, margin);
    FollowControl();
    setVisible(on);
    m_control.update();
}

QSize SizingBorder::MinimumDragSize() const
{
    const QSize framed = kMinimumContent + QSize(2 * kFrameWidth, 2 * kFrameWidth);
    return framed.expandedTo(m_control.minimumSize());
}

Qt::Edges SizingBorder::EdgesAt(QPoint pos) const
{
    const QRect outer = m_control.rect();
    const QRect inner = outer.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    if (!m_on || !outer.contains(pos) || inner.contains(pos))
        return {};
    Qt::Edges edges;
    const bool onSide = pos.x() < inner.left() || pos.x() > inner.right();
    const bool onTopOrBottom = pos.y() < inner.top() || pos.y() > inner.bottom();
    // Near a corner either of its two sides resizes both ways, as window frames do.
    const int leftReach = onTopOrBottom ? kCornerReach : kFrameWidth;
    const int topReach = onSide ? kCornerReach : kFrameWidth;
    if (pos.x() < outer.left() + leftReach)
        edges |= Qt::LeftEdge;
    else if (pos.x() > outer.right() - leftReach)
        edges |= Qt::RightEdge;
    if (pos.y() < outer.top() + topReach)
        edges |= Qt::TopEdge;
    else if (pos.y() > outer.bottom() - topReach)
        edges |= Qt::BottomEdge;
    return edges;
}

bool SizingBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_control && event->type() == QEvent::Resize)
        FollowControl();
    return QWidget::eventFilter(watched, event);
}

void SizingBorder::FollowControl()
{
    const QRect outer = m_control.rect();
    setGeometry(outer);
    // Masked to the frame: the content below gets its own mouse input and paints itself.
    setMask(QRegion(outer) -
            QRegion(outer.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth)));
    if (m_on)
        raise();
}

void SizingBorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QBrush face = palette().button();
    painter.fillRect(rect(), face);
    qDrawWinPanel(&painter, rect(), palette(), false, &face);
}

void SizingBorder::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || edges == Qt::Edges()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragEdges = edges;
    m_dragStart = event->globalPosition().toPoint();
    m_startGeometry = m_control.geometry();
    event->accept();
}

void SizingBorder::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragEdges == Qt::Edges()) {
        setCursor(cursorFor(EdgesAt(event->position().toPoint())));
        return;
    }
    m_control.setGeometry(DraggedGeometry(event->globalPosition().toPoint()));
    event->accept();
}

void SizingBorder::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragEdges == Qt::Edges() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_control.setGeometry(DraggedGeometry(event->globalPosition().toPoint()));
    m_dragEdges = {};
    // A layout that holds the control asks it again (its size hint is its size).
    m_control.updateGeometry();
    event->accept();
}

QRect SizingBorder::DraggedGeometry(QPoint globalPos) const
{
    const QPoint delta = globalPos - m_dragStart;
    const QSize minimum = MinimumDragSize();
    // A child stays inside its parent (or where it already reached beyond it). A top-level
    // control has the window manager's frame as well; this border still works there, moving
    // the window's own edges in screen coordinates, bounded by nothing but the minimum size.
    constexpr int kFar = std::numeric_limits<int>::max() / 4;
    QRect bounds(QPoint(-kFar, -kFar), QPoint(kFar, kFar));
    if (!m_control.isWindow() && m_control.parentWidget() != nullptr)
        bounds = m_control.parentWidget()->rect().united(m_startGeometry);
    QRect g = m_startGeometry;
    if (m_dragEdges.testFlag(Qt::LeftEdge))
        g.setLeft(std::min(g.right() - minimum.width() + 1,
                           std::max(bounds.left(), g.left() + delta.x())));
    if (m_dragEdges.testFlag(Qt::RightEdge))
        g.setRight(std::max(g.left() + minimum.width() - 1,
                            std::min(bounds.right(), g.right() + delta.x())));
    if (m_dragEdges.testFlag(Qt::TopEdge))
        g.setTop(std::min(g.bottom() - minimum.height() + 1,
                          std::max(bounds.top(), g.top() + delta.y())));
    if (m_dragEdges.testFlag(Qt::BottomEdge))
        g.setBottom(std::max(g.top() + minimum.height() - 1,
                             std::min(bounds.bottom(), g.bottom() + delta.y())));
    return g;
}

} // namespace tavlin
