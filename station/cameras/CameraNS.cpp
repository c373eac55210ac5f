// SPDX-License-Identifier: MIT
#include "CameraNS.h"

#include "AviHeaderReader.h"
#include "Camera.h"
#include "CameraDAO.h"
#include "CameraEvents.h"
#include "CameraSection.h"
#include "CamerasLog.h"
#include "IRecordingRecovery.h"
#include "RecordingOwner.h"
#include "StationContext.h"
#include "Viewer.h"
#include "ViewerNS.h"

#include <QDir>
#include <QSet>

#include <memory>

namespace
{

// The destructor detaches each camera from its viewer before freeing it, so no viewer keeps a
// pointer to a destroyed camera.
struct Cameras : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::Cameras;
    std::array<std::unique_ptr<Camera>, CameraNS::kCameraCount> cameras;
    ~Cameras() override
    {
        for (std::unique_ptr<Camera> &camera : cameras) {
            if (camera && camera->getViewer() != nullptr)
                camera->getViewer()->setCamera(nullptr);
            camera.reset();
        }
    }
};

std::array<std::unique_ptr<Camera>, CameraNS::kCameraCount> &cameraSlots()
{
    return StationContext::currentPart<Cameras>().cameras;
}

} // namespace

namespace CameraNS
{

int count()
{
    return kCameraCount;
}

// An empty slot is created and loaded from the configuration file here, so any caller of getCamera
// may cause a file read. createAndLoad fills this same slot through createCamera.
Camera *getCamera(int index)
{
    if (index < 0 || index >= kCameraCount)
        return nullptr;
    if (!cameraSlots()[std::size_t(index)])
        return CameraDAO::createAndLoad(index, QString());
    return cameraSlots()[std::size_t(index)].get();
}

Camera *existingCamera(int index)
{
    if (index < 0 || index >= kCameraCount)
        return nullptr;
    return cameraSlots()[std::size_t(index)].get();
}

Camera *createCamera(int index)
{
    if (index < 0 || index >= kCameraCount)
        return nullptr;
    std::unique_ptr<Camera> &slot = cameraSlots()[std::size_t(index)];
    // A filled slot keeps its camera; a new one gets the index as its UID.
    if (!slot)
        slot = std::make_unique<Camera>(qint16(index));
    return slot.get();
}

CameraSlots getAllCameras()
{
    // A snapshot of raw pointers: empty slots stay nullptr, and unlike getCamera nothing is
    // created.
    CameraSlots all{};
    for (int i = 0; i < kCameraCount; ++i)
        all[std::size_t(i)] = cameraSlots()[std::size_t(i)].get();
    return all;
}

int recoverRecordings(tavlin::IRecordingRecovery &recovery)
{
    int recovered = 0;
    QSet<QString> done;
    // Only cameras that already exist and have a video path are scanned, so calling this creates
    // no cameras.
    for (int i = 0; i < kCameraCount; ++i) {
        const Camera *camera = existingCamera(i);
        if (camera == nullptr || camera->VideoPath().isEmpty())
            continue;
        // The camera's own prefix sub-folders too: a long recording goes on there.
        const RecordingOwner owner =
            RecordingOwner::videosOf(camera->Num(), QDir::cleanPath(camera->VideoPath()));
        for (const QString &folder : owner.folders()) {
            // done makes a folder shared by several cameras be recovered once; missing folders are
            // skipped without an error.
            if (done.contains(folder) || !QDir(folder).exists())
                continue;
            done.insert(folder);
            QString error;
            const int count = recovery.recoverFolder(folder, &error);
            if (count > 0) {
                recovered += count;
                qCInfo(lcCameras) << "recovered" << count << "interrupted recordings in" << folder;
            }
            // An error is logged even when some files in that folder were recovered.
            if (!error.isEmpty())
                qCWarning(lcCameras) << "recovery of" << folder << ":" << error;
        }
    }
    return recovered;
}

void connectAll()
{
    for (int i = 0; i < kCameraCount; ++i) {
        // Going through getCamera creates and loads all sixteen cameras before connecting them.
        if (Camera *camera = getCamera(i))
            camera->connect();
    }
}

void disconnectAll()
{
    for (int i = 0; i < kCameraCount; ++i) {
        // Like connectAll, any empty slot is created first and then disconnected.
        if (Camera *camera = getCamera(i))
            camera->disconnect();
    }
}

void toggleRec(int viewerIndex)
{
    // The camera is reached through the viewer, so a viewer without a camera changes nothing and
    // emits no signal.
    Viewer *viewer = ViewerNS::getViewer(viewerIndex);
    Camera *camera = viewer != nullptr ? viewer->getCamera() : nullptr;
    if (camera == nullptr)
        return;
    if (camera->isRecording())
        camera->stopRec();
    else
        camera->startManualRec();
    emit CameraEvents::instance().recordingChanged(viewerIndex);
}

QString defaultVideoPath(const Camera &camera)
{
    return CameraSection::defaultVideoPath(camera.Num());
}

QString defaultSnapshotPath(const Camera &camera)
{
    return CameraSection::defaultSnapshotPath(camera.Num());
}

qint32 getAviLength(const QString &aviFileName)
{
    // An empty name returns 0 without asking the header reader.
    if (aviFileName.isEmpty())
        return 0;
    return AviHeaderReader::lengthSeconds(aviFileName);
}

void clear()
{
    // Same detach-then-free order as the Cameras destructor, but the part itself stays, so later
    // getCamera calls start from empty slots.
    for (std::unique_ptr<Camera> &slot : cameraSlots()) {
        if (slot && slot->getViewer() != nullptr)
            slot->getViewer()->setCamera(nullptr);
        slot.reset();
    }
}

} // namespace CameraNS
