// SPDX-License-Identifier: MIT
#pragma once

#include "StationTimer.h"

#include <QDateTime>

#include <array>
#include <functional>
#include <optional>

// Every second once someone has logged in: a camera that is connected yet whose control has
// received no picture for AppConfig::CameraLostSec seconds is lost (CameraEvents::
// handleCameraLost), once per outage however often the control retries meanwhile; its next
// picture brings it back (handleCameraBack). A camera that never sent a picture since the watch
// first saw it connected (offline at start) is lost after the same delay. Time is
// StationClock's, so tests drive it. GUI thread only.
class CameraLostWatch : public StationTimer
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;
    static constexpr int kViewers = 16;

    // The pictures the control of a viewer has received so far; nothing when that viewer has
    // no camera to watch (none configured, or not connected: the operator took it off).
    using PictureCount = std::function<std::optional<qint32>(int index)>;

    // Reads the viewers' controls (ViewerNS).
    explicit CameraLostWatch(QObject *parent = nullptr);
    CameraLostWatch(PictureCount count, QObject *parent = nullptr);

    bool isLost(int index) const;

protected:
    void pass() override;

private:
    struct Watched {
        bool seen = false;
        qint32 count = 0;
        QDateTime lastPicture;
        bool lost = false;
    };

    void check(int index, const QDateTime &now, qint64 limitSec);

    PictureCount m_count;
    std::array<Watched, kViewers> m_cameras{};
};
