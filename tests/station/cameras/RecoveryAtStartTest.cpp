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
    // A long recording goes on in sub-folders named after its prefix; only the cameras' own
    // ones are theirs.
    for (const char *sub : {"r-1_!0_1", "r-2_!1_2", "r-3_!0_1", "r-1_!0_x", "old"})
        QDir().mkpath(path("video/cam1/") + sub);

    FolderLog recovery;
    EXPECT_EQ(CameraNS::recoverRecordings(recovery), 7);
    EXPECT_EQ(recovery.folders, (QStringList{path("video/cam1"), path("video/cam1/r-1_!0_1"),
                                             path("video/cam1/r-2_!1_2"), path("video/full")}));
}

} // namespace
