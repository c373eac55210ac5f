// SPDX-License-Identifier: MIT
#include "ReconnectTimer.h"

#include "Authority.h"
#include "Camera.h"
#include "Viewer.h"
#include "ViewerNS.h"

#include <QCoreApplication>

void ReconnectTimer::pass()
{
    // With nobody logged in, no camera is connected.
    if (!Authority::currentUser())
        return;
    for (int i = 0; i < ViewerNS::count(); ++i) {
        Viewer *viewer = ViewerNS::getViewer(i);
        Camera *camera = viewer != nullptr ? viewer->getCamera() : nullptr;
        // Viewers without a camera and cameras already connected are passed over. The count is
        // read again each round, after events have run.
        if (camera == nullptr || camera->isConnected())
            continue;
        camera->connect();
        // Let the window paint and take input between cameras.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
