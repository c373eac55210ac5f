// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QObject>

#include <functional>

class QWidget;

// Puts the playback or configuration window where the current panel layout wants it: the bottom
// right corner of its frame on the bottom right corner of the main window's viewer area. Without
// a panel layout the window stays where the system put it.
//
// A window has no frame until it is shown and the window manager decorates it, so the window is
// placed when it is shown and again each time its frame's margins change (the decoration
// arriving); a move of the user's with the same frame is left alone. Owned by the window.
class ViewerAreaPlacement : public QObject
{
public:
    using FrameMargins = std::function<QMargins(const QWidget &)>;

    // `frameMargins` tells the frame around the window (tests); by default the window's own.
    explicit ViewerAreaPlacement(QWidget *window, FrameMargins frameMargins = {});

    // Places the window now, by its frame as it is known now.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    FrameMargins m_frameMargins;
    QMargins m_placedWith;
    bool m_placed = false;
};
