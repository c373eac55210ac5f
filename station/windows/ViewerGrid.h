// SPDX-License-Identifier: MIT
#pragma once

#include "IVistrel.h"
#include "TwipRectF.h"

#include <array>
#include <memory>

class QWidget;

// The main window's sixteen viewers, Viewers(0) to Viewers(15): Vistrel controls created
// through the control plugin by class identity and owned here from the window's loading to its
// closing. Positions are in twips of the main window, as the viewer layouts give them.
class ViewerGrid
{
public:
    static constexpr int kViewers = 16;

    ViewerGrid() = default;
    ~ViewerGrid();
    ViewerGrid(const ViewerGrid &) = delete;
    ViewerGrid &operator=(const ViewerGrid &) = delete;

    // Creates the sixteen controls as children of host. False with error set when the plugin
    // cannot be loaded or refuses the class; no control is kept then.
    bool create(QWidget *host, QString *error, const QString &libraryPath = {});
    bool isCreated() const { return m_viewers[0] != nullptr; }

    tavlin::IVistrel *viewer(int index) const;
    QWidget *widget(int index) const;

    // Places a viewer at a rectangle of the window (twips) and shows it, or hides it where it is.
    void place(int index, const TwipRectF &twips);
    void hide(int index);
    const TwipRectF &rectTwips(int index) const { return m_rects.at(index); }
    bool isShown(int index) const;

    // The first shown viewer, in index order, whose rectangle holds the point (twips of the
    // window), or -1.
    int viewerAt(double xTwips, double yTwips) const;

    // Destroys the controls. Callers first ask every control to stop (ViewerNS::stopAll), so
    // that the controls wind down together rather than one after the other.
    void destroyAll();

private:
    std::array<std::unique_ptr<tavlin::IVistrel>, kViewers> m_viewers{};
    std::array<TwipRectF, kViewers> m_rects{};
};
