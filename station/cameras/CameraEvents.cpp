// SPDX-License-Identifier: MIT
#include "CameraEvents.h"

#include "AppEventNS.h"
#include "Authority.h"
#include "Camera.h"
#include "CameraNS.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "Logger.h"
#include "StationContext.h"
#include "User.h"

namespace
{
// This station-context part owns the station's single CameraEvents; kSlot is the key currentPart
// looks it up by.
struct Events : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::CameraEvents;
    CameraEvents events;
};
} // namespace

// The object returned depends on the current station context, so each station has its own signals.
CameraEvents &CameraEvents::instance()
{
    return StationContext::currentPart<Events>().events;
}

// For example, cameraNum 5 gives the camera text, " 5 ", the motion text and "!".
QString CameraEvents::motionText(int cameraNum)
{
    return LangStrNS::getString(LangText::kCamera) + QLatin1Char(' ') + QString::number(cameraNum) +
           QLatin1Char(' ') + LangStrNS::getString(LangText::kMotionDetected) + QLatin1Char('!');
}

void CameraEvents::handleMotionDetect(int index)
{
    // Viewer indices start at 0 while the shown number starts at 1, so index 4 is reported as
    // camera 5. The event is listed before any signal, so receivers get an event that is already
    // in the list.
    const std::shared_ptr<AppEvent> event = AppEventNS::addEvent(motionText(index + 1));
    // getCamera creates and loads an empty slot, so a report on an unconfigured index still gets a
    // camera that reacts.
    if (Camera *camera = CameraNS::getCamera(index))
        camera->reactMotionDetected();
    emit motionDetected(index, event);
    // The camera's reaction can start a recording, so the record toggle is refreshed afterwards.
    emit recordingChanged(index);
}

void CameraEvents::handleSetMotionDetect(int index, int value)
{
    // Only value 1 turns detection on; any other value turns it off.
    if (Camera *camera = CameraNS::getCamera(index))
        camera->setMotionDetection(value == 1);
}

void CameraEvents::handleStatus(int index, int value)
{
    if (value == 1)
        emit cameraOpened(index);
}

namespace
{

// number is a language text id; fallback is used only when that text comes back empty.
QString cameraText(int cameraNum, qint16 number, const char *fallback)
{
    QString word = LangStrNS::getString(number);
    // A language file older than these texts still names what happened.
    if (word.isEmpty())
        word = QString::fromLatin1(fallback);
    return LangStrNS::getString(LangText::kCamera) + QLatin1Char(' ') + QString::number(cameraNum) +
           QLatin1Char(' ') + word;
}

// The access log names whoever is logged in when the station notices it.
void logLine(const QString &text)
{
    // With nobody logged in, the line is logged with an empty login.
    const UserNS::UserPtr user = Authority::currentUser();
    Logger::log(user ? user->LoginID() : QString(), text);
}

} // namespace

QString CameraEvents::lostText(int cameraNum)
{
    return cameraText(cameraNum, LangText::kLost, "lost");
}

QString CameraEvents::backText(int cameraNum)
{
    return cameraText(cameraNum, LangText::kBack, "back");
}

void CameraEvents::handleCameraLost(int index)
{
    // The text is built once, so the event list and the access log get the same line.
    const QString text = lostText(index + 1);
    const std::shared_ptr<AppEvent> event = AppEventNS::addEvent(text);
    logLine(text);
    emit cameraLost(index, event);
}

void CameraEvents::handleCameraBack(int index)
{
    const QString text = backText(index + 1);
    const std::shared_ptr<AppEvent> event = AppEventNS::addEvent(text);
    logLine(text);
    emit cameraBack(index, event);
}

void CameraEvents::handleCameraUnwatched(int index)
{
    // A null event tells receivers that nothing was listed, while the same signal still clears the
    // camera's lost mark.
    emit cameraBack(index, nullptr);
}

void CameraEvents::handleClickImage(int index, int x, int y)
{
    emit imageClicked(index, x, y);
}

QString CameraEvents::recordWarningText(int cameraNum, const QString &caption, const QString &text)
{
    return LangStrNS::getString(LangText::kCamera) + QLatin1Char(' ') + QString::number(cameraNum) +
           QStringLiteral(": ") + caption + QStringLiteral(" - ") +
           text.simplified(); // the event list shows one line per event
}

void CameraEvents::handleRecordWarning(int index, const QString &caption, const QString &text)
{
    const std::shared_ptr<AppEvent> event =
        AppEventNS::addEvent(recordWarningText(index + 1, caption, text));
    emit recordWarning(index, caption, text, event);
    // The failed write may have ended the recording, so the record toggle is refreshed after the
    // warning.
    emit recordingChanged(index);
}
