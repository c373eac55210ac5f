// SPDX-License-Identifier: MIT
#include "Camera.h"
#include "CameraNS.h"
#include "IRecordingRecovery.h"
#include "StationFixture.h"

#include <QStringList>

namespace
{

// Stands in for the control library's recovery: records which folders it was given.
class FolderLog : public tavlin::IRecordingRecovery
{
public:
    int recoverFolder(const QString &folder, QString *error) override
    {
        folders << folder;
        if (folder.endsWith(QLatin1String("full"))) {
            *error = QStringLiteral("no space left to finish one file");
            return 1;
        }
        return 2;
    }

    QStringList folders;
};

class RecoveryAtStart : public StationFixture
{
};

TEST_F(RecoveryAtStart, each_camera_folder_is_recovered_once_and_missing_ones_are_skipped)
{
    CameraNS::createCamera(0)->setVideoPath(path("video/cam1"));
    CameraNS::createCamera(1)->setVideoPath(path("video/cam1/")); // shared with camera 1
    CameraNS::createCamera(2)->setVideoPath(path("video/full"));
    CameraNS::createCamera(3); // no folder configured
    Camera *gone = CameraNS::createCamera(4);
    gone->setVideoPath(path("video/gone"));
    QDir(path("video/gone")).removeRecursively();

    FolderLog recovery;
    EXPECT_EQ(CameraNS::recoverRecordings(recovery), 3);
    EXPECT_EQ(recovery.folders, (QStringList{path("video/cam1"), path("video/full")}));
}

} // namespace
