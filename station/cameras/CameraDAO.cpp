// SPDX-License-Identifier: MIT
#include "CameraDAO.h"

#include "Camera.h"
#include "CameraNS.h"
#include "CameraSection.h"
#include "IniFile.h"
#include "Schedule.h"
#include "ScheduleDAO.h"
#include "ScheduleNS.h"
#include "Viewer.h"
#include "ViewerNS.h"

namespace CameraDAO
{

// Reads the whole file into a fresh IniFile and delegates to the document overload, so file and
// document loads share one mapping and return the same flag.
bool load(Camera &camera, const QString &fileName)
{
    IniFile document;
    AppConfigNS::readDocument(fileName, document); // unreadable: every key takes its default
    return load(camera, document);
}

// Reads this camera's section, keyed by camera.Num(), into a CameraSection, using the camera's
// default video and snapshot folders as fallbacks. It then pushes every field through the camera's
// own setters and returns what section.read reported.
bool load(Camera &camera, const IniFile &document)
{
    CameraSection section;
    // A number out of range keeps its default; every other key is read as usual.
    const bool complete = section.read(document, camera.Num(), CameraNS::defaultVideoPath(camera),
                                       CameraNS::defaultSnapshotPath(camera));
    camera.setIP(section.IP);
    camera.setPort(section.Port);
    camera.setLoginID(section.LoginID);
    camera.setPassword(section.Password);
    // Kind and stream address go through one setter, so the camera never holds a kind paired with
    // the previous address.
    camera.setStream(section.CameraKind, section.StreamAddress);
    camera.setVideoPath(section.VideoPath);
    camera.setVideoFrameRate(section.VideoFrameRate);
    camera.setVideoNumFrame(section.VideoNumFrame);
    camera.setSnapshotPath(section.SnapshotPath);
    camera.setAutoRec(section.AutoRecording);
    camera.setMotionDetection(section.MotionDetection);
    camera.setPreRecordSeconds(section.PreRecord);
    camera.setSoftwareMotion(section.SoftwareMotion);
    // Hands the camera's current viewer back to setViewer only after every setter has run, so that
    // step sees the newly loaded values.
    camera.setViewer(camera.getViewer());
    return complete;
}

// The bool is writeRecords' result; the document overload itself reports nothing, it only fills
// the section.
bool save(const Camera &camera, const QString &fileName)
{
    return AppConfigNS::writeRecords(fileName,
                                     [&camera](IniFile &document) { save(camera, document); });
}

// Mirrors load field by field and writes the section under camera.Num(), so a save followed by a
// load round-trips the same keys.
void save(const Camera &camera, IniFile &document)
{
    CameraSection section;
    section.IP = camera.IP();
    section.Port = camera.Port();
    section.LoginID = camera.LoginID();
    section.Password = camera.Password();
    section.CameraKind = camera.CameraKind();
    section.StreamAddress = camera.StreamAddress();
    section.VideoPath = camera.VideoPath();
    section.VideoFrameRate = camera.VideoFrameRate();
    section.VideoNumFrame = camera.VideoNumFrame();
    section.SnapshotPath = camera.SnapshotPath();
    section.AutoRecording = camera.isAutoRec();
    section.MotionDetection = camera.MotionDetection();
    section.PreRecord = camera.PreRecordSeconds();
    section.SoftwareMotion = camera.SoftwareMotion();
    // Without a schedule, Schedule keeps whatever a default-constructed CameraSection holds.
    if (const Schedule *schedule = camera.getSchedule())
        section.Schedule = ScheduleDAO::format(*schedule);
    section.write(document, camera.Num());
}

namespace
{

// Shared by both public overloads; the callbacks decide where camera and schedule settings come
// from. Order: range check, reuse an existing camera, create, load settings, bind the viewer, then
// create and load the schedule. For example, index 16 returns nullptr because kCameraCount is 16.
Camera *createAndLoad(int index, const std::function<void(Camera &)> &loadCamera,
                      const std::function<void(Schedule &)> &loadSchedule)
{
    if (index < 0 || index >= CameraNS::kCameraCount)
        return nullptr;
    // An existing camera is returned as it is, with no settings reread, so a second call for the
    // same index loads nothing.
    if (Camera *existing = CameraNS::existingCamera(index))
        return existing;
    Camera *camera = CameraNS::createCamera(index);
    if (camera == nullptr)
        return nullptr;
    loadCamera(*camera);
    if (Viewer *viewer = ViewerNS::getViewer(index)) {
        viewer->setCamera(camera);
        camera->setViewer(viewer);
    }
    // The schedule is loaded only when createSchedule returned one.
    camera->setSchedule(ScheduleNS::createSchedule(camera));
    if (Schedule *schedule = camera->getSchedule())
        loadSchedule(*schedule);
    return camera;
}

} // namespace

// An empty fileName is how CameraNS::getCamera fills an empty slot.
Camera *createAndLoad(int index, const QString &fileName)
{
    IniFile document;
    AppConfigNS::readDocument(fileName, document);
    return createAndLoad(index, document);
}

Camera *createAndLoad(int index, const IniFile &document)
{
    return createAndLoad(
        index, [&document](Camera &camera) { load(camera, document); },
        [&document](Schedule &schedule) { ScheduleDAO::load(schedule, document); });
}

// Slots that already hold a camera are left untouched by createAndLoad.
void createAll(const IniFile &document)
{
    for (int i = 0; i < CameraNS::kCameraCount; ++i)
        createAndLoad(i, document);
}

// getCamera creates and loads any empty slot from the configuration file first; the given document
// is then read over it.
void reloadAll(const IniFile &document)
{
    for (int i = 0; i < CameraNS::kCameraCount; ++i) {
        if (Camera *camera = CameraNS::getCamera(i))
            load(*camera, document);
    }
}

void addStoreHooks(AppConfigNS::RecordHooks &hooks)
{
    // initialLoad chooses between creating cameras and reloading them; both branches report
    // success.
    hooks.loadCameras = [](const IniFile &document, bool initialLoad) {
        if (initialLoad)
            createAll(document);
        else
            reloadAll(document);
        return true;
    };
    // getCamera fills empty slots, so a full save also creates cameras for them and writes all
    // sixteen sections.
    hooks.saveCameras = [](IniFile &document) {
        for (int i = 0; i < CameraNS::kCameraCount; ++i) {
            if (const Camera *camera = CameraNS::getCamera(i))
                save(*camera, document);
        }
        return true;
    };
}

} // namespace CameraDAO
