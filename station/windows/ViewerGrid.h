// SPDX-License-Identifier: MIT
#pragma once

#include "IVistrel.h"

#include <QObject>
#include <QRect>

#include <array>
#include <functional>
#include <memory>

class QWidget;

// The main window's sixteen viewers, Viewers(0) to Viewers(15): Vistrel controls created
// through the control plugin by class identity, owned here from the window's loading to its
// closing. Positions are in twips of the main window, as the viewer layouts give them.
class ViewerGrid : public QObject
{
    Q_OBJECT
public:
    static constexpr int kViewers = 16;

    explicit ViewerGrid(QObject *parent = nullptr);
    ~ViewerGrid() override;

    // Creates the sixteen controls as children of host. False with error set when the plugin
    // cannot be loaded or refuses the class; no control is kept then.
    bool create(QWidget *host, QString *error, const QString &libraryPath = {});
    bool isCreated() const { return m_viewers[0] != nullptr; }

    tavlin::IVistrel *viewer(int index) const;
    QWidget *widget(int index) const;

    // Places a viewer at a rectangle in twips (15 to a pixel) and shows or hides it.
    void place(int index, const QRect &twips, bool visible);
    QRect rectTwips(int index) const { return m_rects.at(index); }
    bool isShown(int index) const;

    // The first shown viewer, in index order, whose rectangle holds the point (twips of the main
    // window), or -1.
    int viewerAt(const QPoint &twips) const;

    // Destroys the controls. Callers first ask every control to stop (the camera engine's
    // stop-all), so that the controls wind down together rather than one after the other.
    void destroyAll();

    // The events the window itself reacts to; the camera engine advises its own sinks.
    void setClickImageHandler(std::function<void(int viewer)> handler);
    void setStatusHandler(std::function<void(int viewer, int32_t open)> handler);

private:
    class EventSink;

    std::array<std::unique_ptr<tavlin::IVistrel>, kViewers> m_viewers{};
    std::array<std::unique_ptr<EventSink>, kViewers> m_sinks{};
    std::array<uint32_t, kViewers> m_cookies{};
    std::array<QRect, kViewers> m_rects{};
    std::function<void(int)> m_onClickImage;
    std::function<void(int, int32_t)> m_onStatus;
};
