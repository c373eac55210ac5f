// SPDX-License-Identifier: MIT
#include "PaneGrid.h"

#include "PicturePane.h"

namespace tavlin
{

int PaneGrid::sideOf(int count)
{
    int n = 1;
    while (n * n < count)
        ++n;
    return n;
}

PicturePane *PaneGrid::pane(int index) const
{
    return index >= 0 && index < count() ? m_panes.at(static_cast<size_t>(index)) : nullptr;
}

void PaneGrid::clear()
{
    for (PicturePane *p : m_panes)
        delete p;
    m_panes.clear();
    m_zoomPane = -1;
}

void PaneGrid::rebuild(int count)
{
    clear();
    for (int i = 0; i < count; ++i) {
        auto *p = new PicturePane(i, &m_control);
        p->show();
        m_panes.push_back(p);
    }
}

void PaneGrid::layout(const QRect &area, int controlHeight)
{
    if (m_panes.empty())
        return;
    const int n = sideOf(count());
    const int paneWidth = area.width() / n;
    const int paneHeight = area.height() / n;
    for (int i = 0; i < count(); ++i) {
        PicturePane *p = m_panes.at(static_cast<size_t>(i));
        p->setGeometry(area.left() + (i % n) * paneWidth, area.top() + (i / n) * paneHeight,
                       paneWidth, paneHeight);
        p->show();
        applyGridFont(p);
    }
    if (m_zoomPane >= 0)
        zoom(m_zoomPane, area, controlHeight);
}

void PaneGrid::applyGridFont(PicturePane *p) const
{
    const int h = p->height();
    p->setTextPixelSize(h < 110 ? 12 : h >= 190 ? 20 : static_cast<int>(h * 0.11));
    p->setTextWeight(count() > 1 ? 300 : 400);
}

void PaneGrid::zoom(int index, const QRect &area, int controlHeight)
{
    PicturePane *zoomed = pane(index);
    if (zoomed == nullptr)
        return;
    m_zoomPane = index;
    for (PicturePane *p : m_panes) {
        if (p != zoomed)
            p->hide();
    }
    zoomed->setGeometry(area);
    zoomed->setTextPixelSize(controlHeight > 233 ? 20 : static_cast<int>(controlHeight * 0.09));
    zoomed->setTextWeight(200);
    zoomed->raise();
}

void PaneGrid::toggleZoom(int index, const QRect &area, int controlHeight)
{
    if (count() <= 1)
        return;
    if (m_zoomPane < 0) {
        zoom(index, area, controlHeight);
    } else if (index == m_zoomPane) {
        m_zoomPane = -1;
        layout(area, controlHeight);
    }
}

} // namespace tavlin
