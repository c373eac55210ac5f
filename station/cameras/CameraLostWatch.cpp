// SPDX-License-Identifier: MIT
#include "CameraLostWatch.h"

#include "AppConfigNS.h"
#include "Authority.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "StationClock.h"
#include "Viewer.h"
#include "ViewerNS.h"

namespace
{

// Gives no count when the index has no viewer, the viewer has no camera, or the camera has no
// address or is not connected. Otherwise it returns the viewer's running picture counter.
std::optional<qint32> viewerPictures(int index)
{
    Viewer *viewer = ViewerNS::getViewer(index);
    const Camera *camera = viewer != nullptr ? viewer->getCamera() : nullptr;
    if (camera == nullptr || !camera->hasAddress() || !camera->isConnected())
        return std::nullopt;
    return viewer->picturesReceived();
}

} // namespace

CameraLostWatch::CameraLostWatch(QObject *parent) : CameraLostWatch(viewerPictures, parent) {}

// Ticks every kIntervalMs; tests pass their own count function instead of reading viewers.
CameraLostWatch::CameraLostWatch(PictureCount count, QObject *parent)
    : StationTimer(kIntervalMs, parent), m_count(std::move(count))
{
}

bool CameraLostWatch::isLost(int index) const
{
    // An index outside the array reports not lost instead of reading past it.
    return index >= 0 && index < kViewers && m_cameras[std::size_t(index)].lost;
}

void CameraLostWatch::pass()
{
    // While nobody is logged in, nothing is checked and every watched state stays as it was.
    if (!Authority::currentUser())
        return;
    const QDateTime now = StationClock::now();
    // Read at each pass: a changed setting counts from the next pass on.
    const qint64 limitSec = AppConfigNS::appConfig().CameraLostSec;
    for (int i = 0; i < kViewers; ++i)
        check(i, now, limitSec);
}

void CameraLostWatch::check(int index, const QDateTime &now, qint64 limitSec)
{
    Watched &watched = m_cameras[std::size_t(index)];
    const std::optional<qint32> count = m_count(index);
    if (!count) {
        // Taken off on purpose: no longer an outage, and nothing came back either.
        if (watched.lost)
            CameraEvents::instance().handleCameraUnwatched(index);
        // Resetting clears seen, so when the camera is watched again its first count only starts
        // the clock and raises no back event.
        watched = {};
        return;
    }
    // The first sighting or any changed count restarts the clock. For example, a lost camera whose
    // count goes from 10 to 12 is reported back, while the first count after seen was false never
    // is.
    if (!watched.seen || *count != watched.count) {
        const bool pictureArrived = watched.seen;
        watched.seen = true;
        watched.count = *count;
        watched.lastPicture = now;
        if (pictureArrived && watched.lost) {
            watched.lost = false;
            CameraEvents::instance().handleCameraBack(index);
        }
        return;
    }
    // lost stays set, so an outage is reported once. For example, with limit 30 and the last
    // picture at 12:00:00, the pass at 12:00:30 declares it lost.
    if (!watched.lost && watched.lastPicture.secsTo(now) >= limitSec) {
        watched.lost = true;
        CameraEvents::instance().handleCameraLost(index);
    }
}
