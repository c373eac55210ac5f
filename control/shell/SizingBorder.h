// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace tavlin
{

// The sizing border a control can switch on ("Resizable"): while on, it keeps a frame of
// kFrameWidth pixels around the control's content (the control's contents margins, so its
// contentsRect() is what lays out inside), paints a raised frame there, shows the resize
// cursors over its edges and corners, and lets the user drag an edge or a corner to resize the
// control within its parent, never below minimumDragSize(). The drag sets the control's
// geometry, so the control sees an ordinary resize.
//
// It is a child of the control laid over the whole control and masked to the frame, so it
// takes no input from the content. GUI thread only; owned by the control.
class SizingBorder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameWidth = 4;
    // How far along an edge from a corner the corner's diagonal resize reaches.
    static constexpr int kCornerReach = 16;

    explicit SizingBorder(QWidget &control);

    void SetOn(bool on);
    bool IsOn() const { return m_on; }
    // The smallest size a drag leaves: room for the frame and a little content.
    QSize MinimumDragSize() const;

    // The edges under `pos` (in the control's coordinates) while the frame is on.
    Qt::Edges EdgesAt(QPoint pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void FollowControl();
    QRect DraggedGeometry(QPoint globalPos) const;

    QWidget &m_control;
    bool m_on = false;
    Qt::Edges m_dragEdges;
    QPoint m_dragStart;    // global position of the press
    QRect m_startGeometry; // the control's geometry at the press
};

} // namespace tavlin
