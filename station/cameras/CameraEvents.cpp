// SPDX-License-Identifier: MIT
#include "CameraEvents.h"

#include "AppEventNS.h"
#include "Camera.h"
#include "CameraNS.h"
#include "LangStrNS.h"

CameraEvents &CameraEvents::instance()
{
    static CameraEvents events;
    return events;
}

QString CameraEvents::motionText(int cameraNum)
{
    return LangStrNS::getString(1) + QLatin1Char(' ') + QString::number(cameraNum) +
           QLatin1Char(' ') + LangStrNS::getString(4) + QLatin1Char('!');
}

void CameraEvents::handleMotionDetect(int index)
{
    const std::shared_ptr<AppEvent> event = AppEventNS::addEvent(motionText(index + 1));
    if (Camera *camera = CameraNS::getCamera(index))
        camera->reactMotionDetected();
    emit motionDetected(index, event);
    emit recordingChanged(index);
}

void CameraEvents::handleSetMotionDetect(int index, int value)
{
    if (Camera *camera = CameraNS::getCamera(index))
        camera->setMotionDetection(value == 1);
}

void CameraEvents::handleStatus(int index, int value)
{
    if (value == 1)
        emit cameraOpened(index);
}

void CameraEvents::handleClickImage(int index, int x, int y)
{
    emit imageClicked(index, x, y);
}

QString CameraEvents::recordWarningText(int cameraNum, const QString &caption, const QString &text)
{
    return LangStrNS::getString(1) + QLatin1Char(' ') + QString::number(cameraNum) +
           QStringLiteral(": ") + caption + QStringLiteral(" - ") +
           text.simplified(); // the event list shows one line per event
}

void CameraEvents::handleRecordWarning(int index, const QString &caption, const QString &text)
{
    const std::shared_ptr<AppEvent> event =
        AppEventNS::addEvent(recordWarningText(index + 1, caption, text));
    emit recordWarning(index, caption, text, event);
    emit recordingChanged(index);
}
