// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

#include <vector>

class QWidget;

namespace tavlin
{

class PicturePane;

// The picture panes of one control: n x n panes laid out as a grid in the area the control
// gives them, or one of them zoomed over the whole area. The panes are children of the
// control; the grid creates and destroys them. GUI thread only.
class PaneGrid
{
public:
    explicit PaneGrid(QWidget &control) : m_control(control) {}
    ~PaneGrid() = default;
    PaneGrid(const PaneGrid &) = delete;
    PaneGrid &operator=(const PaneGrid &) = delete;

    int Count() const { return static_cast<int>(m_panes.size()); }
    bool empty() const { return m_panes.empty(); }
    PicturePane *Pane(int index) const;
    const std::vector<PicturePane *> &Panes() const { return m_panes; }
    int ZoomedPane() const { return m_zoomPane; }
    // Panes per side of a grid of `count` panes (1, 4, 9 or 16).
    static int SideOf(int count);

    // Destroys the panes and creates `count` new ones, none zoomed; they are laid out by the
    // next layout().
    void Rebuild(int count);
    void Clear();
    // Places the panes in `area` (control coordinates, the status bar left out). The zoomed
    // pane's font follows `controlHeight`, the grid's fonts their own pane height.
    void Layout(const QRect &area, int controlHeight);
    // A double click: zooms `index` over the grid, or restores the grid when it is the zoomed
    // pane. Single panes do not zoom.
    void ToggleZoom(int index, const QRect &area, int controlHeight);

private:
    void ApplyGridFont(PicturePane *pane) const;
    void Zoom(int index, const QRect &area, int controlHeight);

    QWidget &m_control;
    std::vector<PicturePane *> m_panes;
    int m_zoomPane = -1;
};

} // namespace tavlin
