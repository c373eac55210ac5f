// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>

class Camera;

namespace tavlin
{
class IRecordingRecovery;
}

// The sixteen camera slots of the current station (StationContext), index 0 to 15. A camera,
// once created, lives as long as the station at its index. GUI thread only.
namespace CameraNS
{

constexpr int kCameraCount = 16;
using CameraSlots = std::array<Camera *, kCameraCount>;

int count();
// Nullptr outside 0 to 15; an empty slot is first filled by CameraDAO::createAndLoad(index, "").
Camera *getCamera(int index);
// The camera in the slot, nullptr for an empty slot or an invalid index; creates nothing.
Camera *existingCamera(int index);
// Nullptr for a negative index; an empty slot gets a new camera whose UID is the index.
Camera *createCamera(int index);
CameraSlots getAllCameras();

// Turns the partial recordings a crash left in the cameras' video folders and their own prefix
// sub-folders into playable files, each distinct folder once. Call it before the cameras connect,
// so no control records there yet. Returns how many files were recovered.
int recoverRecordings(tavlin::IRecordingRecovery &recovery);

void connectAll();
void disconnectAll();

// The record toggle of a viewer: stops the camera's recording when it records, starts it
// otherwise, then tells the windows (CameraEvents::recordingChanged).
void toggleRec(int viewerIndex);

// Under the program folder: "video/cam<Num>" and "snapshot/cam<Num>".
QString defaultVideoPath(const Camera &camera);
QString defaultSnapshotPath(const Camera &camera);

// Whole seconds of an AVI recording (frames divided by frames per second, rounded); 0 for an
// empty name or a file that is not one of ours.
qint32 getAviLength(const QString &aviFileName);

// Forgets every camera (tests).
void clear();

} // namespace CameraNS
