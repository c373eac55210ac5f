// SPDX-License-Identifier: MIT
#include "PaneGrid.h"

#include "PicturePane.h"

namespace tavlin
{

// Returns the smallest n whose square holds count: 4 gives 2, 5 gives 3, and 0 or 1 gives 1.
int PaneGrid::SideOf(int count)
{
    int n = 1;
    while (n * n < count)
        ++n;
    return n;
}

// An out-of-range index yields null rather than throwing; Zoom relies on this.
PicturePane *PaneGrid::Pane(int index) const
{
    return index >= 0 && index < Count() ? m_panes.at(static_cast<size_t>(index)) : nullptr;
}

// The grid deletes its panes itself. The zoom is reset because the zoomed index would point past
// the now empty list.
void PaneGrid::Clear()
{
    for (PicturePane *p : m_panes)
        delete p;
    m_panes.clear();
    m_zoomPane = -1;
}

void PaneGrid::Rebuild(int count)
{
    Clear();
    for (int i = 0; i < count; ++i) {
        auto *p = new PicturePane(i, &m_control);
        p->show();
        m_panes.push_back(p);
    }
}

void PaneGrid::Layout(const QRect &area, int controlHeight)
{
    if (m_panes.empty())
        return;
    const int n = SideOf(Count());
    // Integer division can leave a strip uncovered. A 641-pixel width with n = 2 gives two
    // 320-pixel columns and one spare pixel.
    const int paneWidth = area.width() / n;
    const int paneHeight = area.height() / n;
    for (int i = 0; i < Count(); ++i) {
        PicturePane *p = m_panes.at(static_cast<size_t>(i));
        // Panes fill row by row: with n = 3, index 5 lands in column 2, row 1.
        p->setGeometry(area.left() + (i % n) * paneWidth, area.top() + (i / n) * paneHeight,
                       paneWidth, paneHeight);
        p->show();
        ApplyGridFont(p);
    }
    // Every pane was just shown; zooming again hides all but the zoomed one, so a zoom survives a
    // resize.
    if (m_zoomPane >= 0)
        Zoom(m_zoomPane, area, controlHeight);
}

void PaneGrid::ApplyGridFont(PicturePane *p) const
{
    const int h = p->height();
    // Heights below 110 get 12 px, heights of 190 and up get 20 px, and a height of 150 gets 16
    // px.
    p->SetTextPixelSize(h < 110 ? 12 : h >= 190 ? 20 : static_cast<int>(h * 0.11));
    p->SetTextWeight(Count() > 1 ? 300 : 400);
}

void PaneGrid::Zoom(int index, const QRect &area, int controlHeight)
{
    PicturePane *zoomed = Pane(index);
    if (zoomed == nullptr)
        return;
    m_zoomPane = index;
    for (PicturePane *p : m_panes) {
        if (p != zoomed)
            p->hide();
    }
    zoomed->setGeometry(area);
    // A control height of 200 gives 18 px; anything above 233 gives 20 px.
    zoomed->SetTextPixelSize(controlHeight > 233 ? 20 : static_cast<int>(controlHeight * 0.09));
    zoomed->SetTextWeight(200);
    zoomed->raise();
}

void PaneGrid::ToggleZoom(int index, const QRect &area, int controlHeight)
{
    if (Count() <= 1)
        return;
    // While a pane is zoomed, an index other than the zoomed one changes nothing.
    if (m_zoomPane < 0) {
        Zoom(index, area, controlHeight);
    } else if (index == m_zoomPane) {
        m_zoomPane = -1;
        Layout(area, controlHeight);
    }
}

} // namespace tavlin
